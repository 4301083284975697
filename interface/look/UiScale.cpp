/*
 * Starts at 1, where one design unit is one pixel.
 */
#include "interface/look/UiScale.h"

namespace NsVexlo
{
float gUiScale = 1.0f;
}
