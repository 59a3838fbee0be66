#pragma once

// The maker's web site, opened from the help menu and the about box. A
// documentation address stands in until the maker's own is known.
inline constexpr char maker_website_url[] = "https://example.com/";
