#include "settings/value_codec.h"

namespace {

constexpr uint8_t kLongLength = 0xFF;
constexpr uint32_t kReservedFlag32 = 0x80000000u;
constexpr uint8_t kReservedFlag8 = 0x80;

void WriteValue(SettingsStream& stream, Value& value) {
  uint32_t tag = uint32_t(value.Kind()) + 1;
  SerializePackedCount(stream, tag);
  switch (value.Kind()) {
    case ValueKind::Void:
    case ValueKind::Error:
      return;
    case ValueKind::Int: {
      int32_t v = value.Int();
      stream.TransferInt32(v);
      return;
    }
    case ValueKind::Double: {
      double v = value.Double();
      stream.TransferDouble(v);
      return;
    }
    case ValueKind::String: {
      std::string v = value.String();
      SerializeString(stream, v);
      return;
    }
    case ValueKind::Int64: {
      int64_t v = value.Int64();
      stream.TransferInt64(v);
      return;
    }
    case ValueKind::Bool: {
      uint8_t v = value.Bool() ? 1 : 0;
      stream.TransferByte(v);
      return;
    }
    case ValueKind::Color: {
      uint32_t v = value.GetColor().word;
      stream.TransferUint32(v);
      return;
    }
  }
}

Value ReadValue(SettingsStream& stream) {
  uint32_t tag = 0;
  SerializePackedCount(stream, tag);
  if (stream.IsError()) return Value();
  const int32_t kind = int32_t(tag - 1);
  if (kind < 0) {
    stream.Fail("negative value kind");
    return Value();
  }
  if (!IsReadableKind(kind)) {
    stream.Fail("value kind not accepted");
    return Value();
  }
  Value value;
  switch (ValueKind(kind)) {
    case ValueKind::Void:
    case ValueKind::Error:
      break;
    case ValueKind::Int: {
      int32_t v = 0;
      stream.TransferInt32(v);
      value = Value::FromInt(v);
      break;
    }
    case ValueKind::Double: {
      double v = 0;
      stream.TransferDouble(v);
      value = Value::FromDouble(v);
      break;
    }
    case ValueKind::String: {
      std::string v;
      SerializeString(stream, v);
      value = Value::FromString(std::move(v));
      break;
    }
    case ValueKind::Int64: {
      int64_t v = 0;
      stream.TransferInt64(v);
      value = Value::FromInt64(v);
      break;
    }
    case ValueKind::Bool: {
      uint8_t v = 0;
      stream.TransferByte(v);
      value = Value::FromBool(v != 0);
      break;
    }
    case ValueKind::Color: {
      uint32_t v = 0;
      stream.TransferUint32(v);
      value = Value::FromColor(Color::FromWord(v));
      break;
    }
  }
  return stream.IsError() ? Value() : value;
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
  uint8_t first = count < kLongLength ? uint8_t(count) : kLongLength;
  stream.TransferByte(first);
  if (first == kLongLength)
    stream.TransferUint32(count);
  else
    count = first;
}

void SerializeString(SettingsStream& stream, std::string& text) {
  if (stream.IsWriting()) {
    // A 4-byte length with bit 31 set would read back as a different one.
    if (text.size() >= kReservedFlag32) {
      stream.Fail("string too long to store");
      return;
    }
    uint32_t length = uint32_t(text.size());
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
  if (first == kLongLength) {
    stream.TransferUint32(length);
    reserved = (length & kReservedFlag32) != 0;
    length &= ~kReservedFlag32;
  } else if (first & kReservedFlag8) {
    reserved = true;
    length = first & ~kReservedFlag8;
  }
  if (reserved) {
    uint8_t skipped = 0;
    stream.TransferByte(skipped);
  }
  if (stream.IsError()) {
    text.clear();
    return;
  }
  stream.GetString(text, length);
}

void SerializeValue(SettingsStream& stream, Value& value) {
  if (stream.IsWriting())
    WriteValue(stream, value);
  else
    value = ReadValue(stream);
}
