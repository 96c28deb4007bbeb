#include "qthost/HostDialogs.h"

// The dialogs are not built yet: the settings dialog reports Cancel and the
// version dialog shows nothing, so the commands already run end to end.

bool RunSettingsDialog(QWidget* /*parent*/, TLampSettings& /*settings*/)
{
    return false;
}

void RunVersionDialog(QWidget* /*parent*/)
{
}
