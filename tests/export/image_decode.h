#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

// Files read back with libpng and libjpeg themselves, for tests.
struct DecodedPng {
  bool ok = false;
  int width = 0, height = 0;
  int bitDepth = 0, colorType = -1, interlace = -1;
  bool hasPhys = false;
  uint32_t physX = 1, physY = 1;
  int physUnit = -1;
  std::vector<uint8_t> rgba;  // straight RGBA, whatever the file's type
};
DecodedPng DecodePng(const QByteArray& bytes);

struct DecodedJpeg {
  bool ok = false;
  int width = 0, height = 0, components = 0;
  bool progressive = true;
  bool baselineMarker = false;  // the frame is SOF0
  int lumaQuant0 = 0;           // first entry of the luminance table
  std::vector<uint8_t> rgb;
};
DecodedJpeg DecodeJpeg(const QByteArray& bytes);
