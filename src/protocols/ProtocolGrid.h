#pragma once

#include "protocols/ProtocolSearch.h"

#include <QList>

class QObject;
class QTableView;
class RowModel;

// The list of protocols both protocol screens show: ID, name, supplements, alert, its
// note and the comments, one line per protocol.
namespace ProtocolGrid {

enum Column { ColID, ColName, ColVits, ColAlert, ColAlertText, ColComments };

RowModel* model(QObject* parent);
// Call once the grid is made; the model stays the grid's for good.
void setup(QTableView* grid, RowModel* model);
void show(RowModel* model, const QList<ProtocolRow>& rows);

} // namespace ProtocolGrid
