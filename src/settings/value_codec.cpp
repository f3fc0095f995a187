/*
 * Encodes and decodes the values of the settings file, the stream's mode choosing the direction.
 * SerializeValue moves a packed tag, kind plus one, and then hands the payload to the stream's
 * number transfers or to SerializeString. On reading, the tag is checked before any payload is
 * touched, and a failure at any step leaves the value void.
 */
#include "settings/value_codec.h"

namespace {

constexpr uint8_t kLongLength = 0xFF;
constexpr uint32_t kReservedFlag32 = 0x80000000u;
constexpr uint8_t kReservedFlag8 = 0x80;

// One payload in either direction: written from the value, or read and made
// into a new value. `get` and `make` convert between the value and the bytes'
// type, `transfer` moves those bytes.
template <typename T, typename Get, typename Make, typename Transfer>
void SerializePayload(SettingsStream& stream, Value& value, Get get, Make make, Transfer transfer) {
  // Starts zeroed because a read fills it in place. After a failed read `make` still runs, on
  // zeros or an empty string, and SerializeValue discards the result.
  T v{};
  if (stream.IsWriting()) v = get(value);
  transfer(stream, v);
  if (stream.IsReading()) value = make(std::move(v));
}

}  // namespace

bool IsReadableKind(int32_t kind) {
  switch (ValueKind(kind)) {
    case ValueKind::Void:
    case ValueKind::Int:
    case ValueKind::Double:
    case ValueKind::String:
    case ValueKind::Error:
    case ValueKind::Int64:
    case ValueKind::Bool:
    case ValueKind::Color:
      return true;
  }
  return false;
}

void SerializePackedCount(SettingsStream& stream, uint32_t& count) {
  // 254 is written as FE, while 255 is written as FF FF 00 00 00, since FF alone announces the
  // long form. When reading, the byte computed here is overwritten.
  uint8_t first = count < kLongLength ? uint8_t(count) : kLongLength;
  stream.TransferByte(first);
  if (first == kLongLength)
    stream.TransferUint32(count);
  else
    count = first;
}

void SerializeString(SettingsStream& stream, std::string& text) {
  if (stream.IsWriting()) {
    // Longer would not read back.
    if (text.size() > kLongestString) {
      stream.Fail("string too long to store");
      return;
    }
    uint32_t length = uint32_t(text.size());
    // The short form stops at 126, so "abc" is 03 and three bytes, while 127 bytes of text start
    // with FF 7F 00 00 00.
    uint8_t first = length < 127 ? uint8_t(length) : kLongLength;
    stream.TransferByte(first);
    if (first == kLongLength) stream.TransferUint32(length);
    stream.Put(text.data(), text.size());
    return;
  }
  uint8_t first = 0;
  stream.TransferByte(first);
  uint32_t length = first;
  bool reserved = false;
  // FF must be tested before bit 7, which it also has set.
  if (first == kLongLength) {
    stream.TransferUint32(length);
    reserved = (length & kReservedFlag32) != 0;
    length &= ~kReservedFlag32;
  } else if (first & kReservedFlag8) {
    reserved = true;
    // 83, for example, means a length of 3 with one reserved byte to skip before the text.
    length = first & ~kReservedFlag8;
  }
  if (reserved) {
    uint8_t skipped = 0;
    stream.TransferByte(skipped);
  }
  // Comes before the length test because a failed transfer leaves a zero length, which would pass
  // it.
  if (stream.IsError()) {
    text.clear();
    return;
  }
  if (length > kLongestString) {
    text.clear();
    stream.Fail("string longer than any field holds");
    return;
  }
  stream.GetString(text, length);
}

void SerializeValue(SettingsStream& stream, Value& value) {
  // An Int of 5 is written as 02 05 00 00 00, its kind 1 stored as 2.
  uint32_t tag = stream.IsWriting() ? uint32_t(value.Kind()) + 1 : 0;
  SerializePackedCount(stream, tag);
  // A tag of 0 wraps round to -1, which the negative test below rejects.
  const int32_t kind = int32_t(tag - 1);
  if (stream.IsReading()) {
    value = Value();
    if (stream.IsError()) return;
    if (kind < 0) {
      stream.Fail("negative value kind");
      return;
    }
    if (!IsReadableKind(kind)) {
      stream.Fail("value kind not accepted");
      return;
    }
  }
  switch (ValueKind(kind)) {
    case ValueKind::Void:
    case ValueKind::Error:  // read back as void
      break;
    case ValueKind::Int:
      SerializePayload<int32_t>(
          stream, value, [](const Value& v) { return v.Int(); }, Value::FromInt,
          [](SettingsStream& s, int32_t& v) { s.TransferInt32(v); });
      break;
    case ValueKind::Double:
      SerializePayload<double>(
          stream, value, [](const Value& v) { return v.Double(); }, Value::FromDouble,
          [](SettingsStream& s, double& v) { s.TransferDouble(v); });
      break;
    case ValueKind::String:
      SerializePayload<std::string>(
          stream, value, [](const Value& v) { return v.String(); }, Value::FromString,
          [](SettingsStream& s, std::string& v) { SerializeString(s, v); });
      break;
    case ValueKind::Int64:
      SerializePayload<int64_t>(
          stream, value, [](const Value& v) { return v.Int64(); }, Value::FromInt64,
          [](SettingsStream& s, int64_t& v) { s.TransferInt64(v); });
      break;
    case ValueKind::Bool:
      SerializePayload<uint8_t>(
          stream, value, [](const Value& v) { return uint8_t(v.Bool() ? 1 : 0); },
          [](uint8_t b) { return Value::FromBool(b != 0); },
          [](SettingsStream& s, uint8_t& v) { s.TransferByte(v); });
      break;
    case ValueKind::Color:
      SerializePayload<uint32_t>(
          stream, value, [](const Value& v) { return v.GetColor().word; },
          [](uint32_t word) { return Value::FromColor(Color::FromWord(word)); },
          [](SettingsStream& s, uint32_t& v) { s.TransferUint32(v); });
      break;
  }
  // Drops the value made from a payload that failed to read, so zeros do not pass for stored data.
  if (stream.IsReading() && stream.IsError()) value = Value();
}
