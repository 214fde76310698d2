/*
 * Applies one column-sizing setup to a table header: columns sized to content, plus one stretch
 * column unless the index is negative.
 */
#include "controls/grids.h"

#include <QHeaderView>
#include <QTableView>

namespace controls {

void fitGrid(QTableView* view, int stretchColumn) {
    view->setTabKeyNavigation(false);
    QHeaderView* header = view->horizontalHeader();
    header->setMinimumSectionSize(16);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (stretchColumn >= 0) header->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
}

}  // namespace controls
