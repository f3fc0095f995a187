#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The process's worker threads. Whoever has work hands it over as a batch of
// jobs (job(0) .. job(count - 1)) and helps with its own batch until every
// job has run; helpers take jobs from the oldest batch that has any left.
// Several threads may run batches at once, and a job may run a batch of its
// own: its caller can always finish a batch alone, so nothing waits on a
// thread that is busy elsewhere.
//
// A thread that cannot be started leaves the pool with fewer helpers, none
// at worst; every batch still runs, on its caller alone if need be.
//
// Cancelling: `cancel`, if given, is asked before each job is taken; once it
// is true no further job of the batch starts, and the jobs already running
// are waited for (they may look at the flag themselves to stop early). A job
// that throws stops the batch the same way, and the first exception is
// rethrown to the caller once the batch's running jobs have returned. So
// when Run returns, no job of the batch runs any more, whatever happened:
// what the jobs share may be reused or freed.
class ThreadPool {
 public:
  // Starts a thread running `body`, as std::thread's constructor does,
  // throwing std::system_error when it cannot. Tests put one here that fails.
  using StartThread = std::function<std::thread(std::function<void()> body)>;

  // `threads` in all, the caller of Run included; 0 means one per core the
  // process may use (Cores()).
  explicit ThreadPool(int threads = 0, StartThread start = {});
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The process's pool, one thread per core, made on first use.
  static ThreadPool& Process();

  // The cores the calling thread may run on (its affinity mask, which
  // taskset sets); the machine's count when that cannot be had; at least 1.
  static int Cores();

  // The helpers that started, plus the caller.
  int Threads() const { return int(helpers_.size()) + 1; }

  // Runs job(i) for every i in [0, count) on the caller and the helpers, and
  // returns when none of them runs any more. The caller takes job 0 itself,
  // before any helper takes a job of the batch. True when every job ran; false
  // when `cancel` stopped the batch first.
  bool Run(int count, const std::function<void(int)>& job, const std::atomic<bool>* cancel = nullptr);

 private:
  struct Batch;
  void HelperLoop();
  // Takes the next job of `batch` under the lock; -1 when none is left.
  int Take(Batch& batch);
  void RunJob(Batch& batch, int index, std::unique_lock<std::mutex>& lock);
  Batch* Claimable();

  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_;  // a batch was posted, or the helpers stop
  std::condition_variable done_;  // a job returned
  std::vector<Batch*> batches_;   // the batches with jobs left, oldest first
  bool stop_ = false;
};
