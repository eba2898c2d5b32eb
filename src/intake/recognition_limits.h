#pragma once
// A page image above this many pixels is refused (images) or drawn at a lower resolution (PDF
// pages): a letter page at 300 dpi is 8.4 million pixels, and a tiny file can claim billions.
inline constexpr double kMaxRecognitionPixels = 64.0 * 1000 * 1000;
