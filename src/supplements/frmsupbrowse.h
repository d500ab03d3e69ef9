#pragma once
// TEMPORARY STUB - replaced by the real browser
#include "analysis/Catalogue.h"
#include <QDialog>
class Database;
struct Services;
class frmsupbrowse : public QDialog {
    Q_OBJECT
public:
    frmsupbrowse(Services&, Database&, QString, int, int, QWidget* parent = nullptr) : QDialog(parent) {}
signals:
    void supplementChosen(const CatalogueProduct& product);
};
