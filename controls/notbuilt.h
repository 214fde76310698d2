#pragma once
// Commands whose feature is not built yet: shown, disabled, and saying so in their tooltip
// ("尚未提供") until the feature enables them.

class QAction;
class QWidget;

namespace controls {

// Disables `widget` and adds "尚未提供" to its tooltip; enabling it later restores the tooltip.
void markNotBuilt(QWidget* widget);
// The same for a menu command (its menu shows tooltips).
void markNotBuilt(QAction* action);

}  // namespace controls
