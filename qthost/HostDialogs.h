#pragma once

#include "lightbar/LampSettings.h"

class QString;
class QWidget;

// The main window's modal dialogs: the one place where they plug into the host.

// True when the user confirmed with OK; settings are then edited in place.
bool RunSettingsDialog(QWidget* parent, TLampSettings& settings);
void RunVersionDialog(QWidget* parent);
// A question in a box titled Vislamp; true for yes. No is the default button and what Esc gives.
bool AskYesNo(QWidget* parent, const QString& question);
