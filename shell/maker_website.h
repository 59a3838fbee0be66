#pragma once

// The maker's web site, opened from the help menu and the about box.
inline constexpr char maker_website_url[] = "https://www.ktxinstruments.com/";
