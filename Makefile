# make run    installs what is missing, builds and starts Orbiloq
# make test   the same set-up, then the whole suite headless
# make bench  builds and runs the benchmarks (and builds print_latency and scene_digest)
# make bench-smoke  the same built, each run once briefly (CI does)
# make install PREFIX=/usr/local DESTDIR=   builds without tests and installs
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: deps configure build run test bench-build bench bench-smoke tsan asan fuzz install clean

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/orbiloq

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench-build: deps
	@cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DORBILOQ_BUILD_BENCH=ON -DORBILOQ_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS) --target orbiloq_bench print_latency scene_digest

bench: bench-build
	./$(BUILD)-bench/bench/orbiloq_bench --benchmark_repetitions=9 \
	  --benchmark_report_aggregates_only=true

# bench-smoke  builds what `make bench` builds and runs each benchmark once,
#              briefly (seconds in all; the times mean nothing), scene_digest
#              on a few scenes and print_latency once headless: CI runs it so
#              that they keep building and running
bench-smoke: bench-build
	./$(BUILD)-bench/bench/orbiloq_bench --benchmark_min_time=0.001
	./$(BUILD)-bench/bench/scene_digest 20 >/dev/null
	QT_QPA_PLATFORM=offscreen ./$(BUILD)-bench/bench/print_latency 5 1

install: deps
	@cmake -S . -B $(BUILD)-install -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DORBILOQ_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)-install -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)-install

# tsan     the rendering, plot view and print tests under ThreadSanitizer;
#          die_after_fork=0: the print tests run poppler's tools through
#          QProcess, whose child shares the parent's memory until it execs,
#          so ThreadSanitizer takes the parent for a forked child;
#          allocator_may_return_null=1: a print test runs out of memory on
#          purpose and must see the allocation fail, not the process end
TSAN_TESTS = test_thread_pool test_render test_band_renderer test_render_worker test_curve test_draw_canvas test_window test_print \
  test_animation test_webp_animation test_playback test_arms test_rosette test_path_track test_blend
tsan: deps
	@cmake -S . -B $(BUILD)-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBILOQ_TSAN=ON >/dev/null
	@cmake --build $(BUILD)-tsan -j $(JOBS) --target $(TSAN_TESTS)
	cd $(BUILD)-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 allocator_may_return_null=1 suppressions=$(CURDIR)/tools/tsan.supp" \
	  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -R '^($(subst $(eval) ,|,$(TSAN_TESTS)))$$'

# asan     the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer
#          (CI runs it after `make test`); allocator_may_return_null=1: the
#          print test that runs out of memory on purpose must see malloc fail;
#          tools/lsan.supp names the leaks of the system's libraries
asan: deps
	@cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBILOQ_ASAN=ON >/dev/null
	@cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 allocator_may_return_null=1 strict_string_checks=1 detect_stack_use_after_return=1" \
	  UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" LSAN_OPTIONS="suppressions=$(CURDIR)/tools/lsan.supp print_suppressions=0" \
	  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# fuzz     the settings reader under libFuzzer, FUZZ_TIME seconds (120) for
#          the codec over a stand-in window and as long for the real window,
#          then the design document's reader as long
fuzz:
	@tools/install-deps.sh clang-14 libclang-rt-14-dev
	@cmake -S fuzz -B fuzz-build -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
	@cmake --build fuzz-build -j $(JOBS)
	@mkdir -p fuzz-build/corpus fuzz-build/window-corpus fuzz-build/design-corpus
	./fuzz-build/settings_fuzzer -max_total_time=$(or $(FUZZ_TIME),120) -max_len=1024 \
	  -dict=fuzz/settings.dict fuzz-build/corpus fuzz/seeds tests/settings/corpus
	LSAN_OPTIONS=suppressions=fuzz/lsan.supp ./fuzz-build/window_fuzzer -max_total_time=$(or $(FUZZ_TIME),120) -max_len=1024 \
	  -dict=fuzz/settings.dict fuzz-build/window-corpus fuzz/seeds tests/settings/corpus
	./fuzz-build/design_fuzzer -max_total_time=$(or $(FUZZ_TIME),120) -max_len=4096 \
	  -dict=fuzz/design.dict fuzz-build/design-corpus fuzz/design_seeds

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-install $(BUILD)-tsan $(BUILD)-asan fuzz-build
