#pragma once

#include <string>

// Numbers written the same way on every device: the general format with at
// most 7 significant digits, "." as the decimal point and an exponent only
// below 1E-04 or from 1E+07 on ("1", "0.5", "0.003921569", "1E-05"). The C
// and C++ locales are never consulted, so a device language with decimal
// commas still writes documents that every other device reads.
class InvariantNumber {
  public:
    static std::string Format(float value);
};
