/*
 * Holds the links pointer without owning it; replacing it deletes nothing.
 */
#include "interface/controls/SwitchLinks.h"

namespace NsVexlo
{
namespace
{
SwitchLinks* installedLinks = nullptr;
}

SwitchLinks* switchLinks() { return installedLinks; }

void setSwitchLinks(SwitchLinks* links) { installedLinks = links; }

} // namespace NsVexlo
