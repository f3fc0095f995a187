/*
 * Wraps a body in markers and a trailing length, with the same calls for both directions; only the
 * length is written or compared.
 */
#include "settings/serialize_framed.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view kStartMarker("data", 4);
// The explicit size keeps the closing zero byte as part of the marker.
constexpr std::string_view kEndMarker("end\0", 4);

}  // namespace

void SerializeFramed(SettingsStream& stream, const std::function<void(SettingsStream&)>& body) {
  const uint64_t start = stream.Position();
  stream.TransferMarker(kStartMarker);
  body(stream);
  stream.TransferMarker(kEndMarker);
  // Taken before the length is transferred: a body of 10 bytes counts 18.
  const uint64_t counted = stream.Position() - start;
  if (stream.IsWriting()) {
    if (counted > UINT32_MAX) {
      stream.Fail("frame too long");
      return;
    }
    uint32_t length = uint32_t(counted);
    stream.TransferUint32(length);
    return;
  }
  uint32_t length = 0;
  stream.TransferUint32(length);
  if (!stream.IsError() && length != counted) stream.Fail("frame length mismatch");
}
