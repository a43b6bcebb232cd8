#pragma once
// Rounding of amounts as the ERP rounds them.

class TQvRedondeo
{
public:
    // AValue rounded to a multiple of 10^ADigit (ADigit -2: hundredths),
    // halves away from zero. A nudge of 1e-8 towards the half makes values
    // that were meant to be a half (2.675 stored as 2.67499999...) round up.
    static double SimpleRoundTo(double AValue, int ADigit);
};
