#pragma once

// The program's names, version and the maker's contact points. Nothing else spells them.
inline constexpr const char* APP_NAME = "Tallowmere - Viduv Uzedorid Areva";
inline constexpr const char* APP_VERSION = "1.0.0";
inline constexpr const char* APP_DISPLAY_NAME = "Tallowmere";
inline constexpr const char* APP_TAGLINE = "Offline-first grant proposals";
// The per-user settings store is found under exactly these two names.
inline constexpr const char* ORGANIZATION_NAME = "Tallowmere";
inline constexpr const char* APPLICATION_NAME = "Viduv Uzedorid Areva";
inline constexpr const char* VENDOR_NAME = "Tallowmere Software";
inline constexpr const char* SUPPORT_EMAIL = "support@tallowmere.org";
inline constexpr const char* SUPPORT_PHONE = "+44 20 7946 0321";
inline constexpr const char* CONTACT_PAGE_URL = "https://tallowmere.org/contact/";
inline constexpr const char* HOW_TO_URL = "https://tallowmere.org/how-to/";
inline constexpr const char* APP_COPYRIGHT = "Copyright \u00a9 2026 Tallowmere Software. All rights reserved.";
