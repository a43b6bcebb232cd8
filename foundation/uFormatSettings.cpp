/*
 * Holds one settings object, built at the first call and shared by reference.
 */
#include "uFormatSettings.h"

TFormatSettings &FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}
