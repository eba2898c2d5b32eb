#pragma once
// The application's identity. The bundle identifier names the per-application data and log
// folders, so changing it would orphan every user's settings.

namespace ombrel {

inline constexpr const char* kProductName = "Ombrel";
inline constexpr const char* kProductVersion = "0.1.0";
inline constexpr const char* kBundleIdentifier = "com.quillon.desktop";
inline constexpr const char* kWindowTitle = "Ombrel \xE2\x80\x94 AI Tax Concierge";

}  // namespace ombrel
