#pragma once

#include <functional>

#include "settings/settings_stream.h"

// Runs body between the start marker "data" and the end marker "end\0",
// followed by the frame length: the bytes from the start marker up to the
// end marker inclusive, as 32 bits. Reading fails on a wrong marker or
// length; bytes after the frame are not read.
void SerializeFramed(SettingsStream& stream, const std::function<void(SettingsStream&)>& body);
