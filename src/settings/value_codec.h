#pragma once

#include <cstdint>
#include <string>

#include "settings/settings_stream.h"
#include "settings/value.h"

// The byte encodings of the settings file. Each serves both directions, the
// stream's mode deciding; a malformed read fails the stream.

// Below 255 one byte, else the byte FF and the count in 4 bytes.
void SerializePackedCount(SettingsStream& stream, uint32_t& count);

// The longest string a value may hold: the text of a field's line (32767
// characters, up to 3 bytes each in UTF-8). The window never stores a
// string; a longer one in a file marks the file as damaged before anything
// of its size is allocated.
inline constexpr uint32_t kLongestString = 32767 * 3;

// The length and then the bytes. The length is one byte below 127, else FF
// and 4 bytes. Read back, a length byte with bit 7 set (or a 4-byte length
// with bit 31 set) has that bit cleared and one reserved byte after it.
// A string longer than kLongestString fails either way.
void SerializeString(SettingsStream& stream, std::string& text);

// The packed count of kind + 1, then the kind's payload. "void" reads as an
// empty value, so does "error", which does not fail; a kind the reader does
// not accept, or a negative one, fails.
void SerializeValue(SettingsStream& stream, Value& value);

// The kinds a value read from a file may have.
bool IsReadableKind(int32_t kind);
