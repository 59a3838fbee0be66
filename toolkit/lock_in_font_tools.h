#pragma once

// The forms name Windows font families. At start-up each is mapped to the
// installed family whose widths come closest, so that texts fit the fixed
// sizes the forms give them; Chinese text falls back through fontconfig to
// the CJK font the install step adds.
class lock_in_font_tools
{
public:
    // Call once after the application object exists and before any form is built.
    static void install_font_substitutes();
};
