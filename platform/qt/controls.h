#pragma once
// A form's control table realised as Qt widgets at their twip places.

#include <map>
#include <string>
#include <vector>

#include "platform/toolkit.h"

class QWidget;

namespace vantorel::platform::qt {

class PlayerWidget;

// One control of the table with the widget that realises it.
struct RealisedControl {
  std::string name;
  int index = -1;
  ControlKind kind = ControlKind::Label;
  Text caption;
  Text tag;
  QWidget* widget = nullptr;
};

struct RealisedControls {
  std::map<std::string, PlayerWidget*> players;  // by control name
  std::vector<QWidget*> widgets;                 // in tab order
  std::vector<RealisedControl> all;              // in design order
};

// Creates the controls as children of form (or of the frame named as their container).
RealisedControls RealiseControls(const std::vector<ControlDesign>& controls, QWidget* form, double dpi);

}  // namespace vantorel::platform::qt
