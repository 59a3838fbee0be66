#pragma once

class QWidget;

// The face of the AUX input panel, built in code: the heading "Aux Input"
// and four rows "Aux In 1" .. "Aux In 4", each a read-only value field and a
// -10 V .. +10 V level bar with its marker. Controls sit at fixed places and
// are found by object name; the form connects nothing.
class aux_input_form
{
public:
    static constexpr int rows = 4;

    static void setup_ui(QWidget *panel);
};
