#include "platform/ui/Listbox.h"

#include <algorithm>
#include <sstream>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "platform/ui/Application.h"
#include "platform/ui/CutTextDelegate.h"
#include "platform/ui/FocusFrame.h"
#include "platform/ui/Picture.h"

namespace platform {

std::string KeyText(int qtKey, const std::string& typed) {
    switch (qtKey) {
        case Qt::Key_Left:
            return std::string(1, char(28));
        case Qt::Key_Right:
            return std::string(1, char(29));
        case Qt::Key_Up:
            return std::string(1, char(30));
        case Qt::Key_Down:
            return std::string(1, char(31));
        case Qt::Key_Return:
            return std::string(1, char(13));
        case Qt::Key_Enter:
            return std::string(1, char(3));
        case Qt::Key_Tab:
            return std::string(1, char(9));
        case Qt::Key_Backspace:
            return std::string(1, char(8));
        case Qt::Key_Delete:
            return std::string(1, char(127));
        case Qt::Key_Escape:
            return std::string(1, char(27));
        case Qt::Key_Home:
            return std::string(1, char(1));
        case Qt::Key_End:
            return std::string(1, char(4));
        case Qt::Key_PageUp:
            return std::string(1, char(11));
        case Qt::Key_PageDown:
            return std::string(1, char(12));
        default:
            return typed;
    }
}

// Sees clicks and keys before the list does, so the handlers can consume them.
class Listbox::Filter : public QObject {
public:
    explicit Filter(Listbox* list) : list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched == list_->tree())
            return key(static_cast<QKeyEvent*>(event));
        if ((event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::MouseButtonDblClick) &&
            watched == list_->tree()->viewport())
            return consumedPress_ = click(static_cast<QMouseEvent*>(event));
        if ((event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease) &&
            watched == list_->tree()->viewport() && consumedPress_)
            return followsConsumedPress(static_cast<QMouseEvent*>(event));
        if (event->type() == QEvent::Resize && watched == list_->tree()->viewport())
            list_->applyColumnWidths();
        return false;
    }

private:
    bool key(QKeyEvent* event) {
        const std::string text = KeyText(event->key(), event->text().toStdString());
        if (text.empty())
            return false;
        if (RaiseGuarded<bool>([&] { return list_->Event_KeyDown(text); }, false))
            return true;
        // Qt would move from its current row, which can differ from the selected one (after
        // focus by Tab, or a click below the rows): the list moves from the selection, so
        // the row a handler expects is the row selected.
        if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
            const int row = list_->ListIndex() + (event->key() == Qt::Key_Down ? 1 : -1);
            if (row >= 0 && row < list_->ListCount())
                list_->SetListIndex(row);
            return true;
        }
        return false;
    }

    bool click(QMouseEvent* event) {
        QTreeWidget* tree = list_->tree();
        const QPoint p = event->position().toPoint();
        QTreeWidgetItem* item = tree->itemAt(p);
        if (!item)
            return false;
        const int row = tree->indexOfTopLevelItem(item);
        const int column = std::max(tree->header()->logicalIndexAt(p.x()), 0);
        const int x = p.x() - tree->header()->sectionViewportPosition(column);
        const int y = p.y() - tree->visualItemRect(item).top();
        return RaiseGuarded<bool>([&] { return list_->Event_CellClick(row, column, x, y); }, false);
    }

    // The list would select the rows that a held button drags over, pressed or not: the
    // moves and the release of a consumed press are consumed with it.
    bool followsConsumedPress(const QMouseEvent* event) {
        if (event->buttons() == Qt::NoButton)
            consumedPress_ = false;
        return true;
    }

    Listbox* list_;
    bool consumedPress_ = false;
};

namespace {
// The focus shows on a list only as a faint outline of its current row, and not at all
// while it has no rows: the list draws a focus frame around itself.
class FocusShowingTree : public QTreeWidget {
protected:
    bool event(QEvent* event) override {
        const bool handled = QTreeWidget::event(event);
        if (event->type() == QEvent::Paint && hasFocus())
            DrawFocusFrame(*this);
        return handled;
    }
};
}  // namespace

Listbox::Listbox(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new FocusShowingTree),
      filter_(std::make_unique<Filter>(this)) {
    QTreeWidget* t = tree();
    t->setColumnCount(1);
    t->setRootIsDecorated(false);
    t->setItemsExpandable(false);
    t->setIndentation(0);
    t->setUniformRowHeights(true);
    t->setHeaderHidden(true);
    t->header()->setStretchLastSection(false);
    t->header()->setSectionResizeMode(QHeaderView::Fixed);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // A cell too narrow for its text cuts it in the middle, so that a file name keeps
    // its extension in sight, and its tooltip shows it whole.
    t->setTextElideMode(Qt::ElideMiddle);
    t->setItemDelegate(new CutTextDelegate(t));
    t->installEventFilter(filter_.get());
    t->viewport()->installEventFilter(filter_.get());
    QObject::connect(t, &QTreeWidget::itemSelectionChanged, Receiver(),
                     [this] { RaiseGuarded([&] { Event_Change(); }); });
    SetScrollBarHorizontal(false);
    SetScrollBarVertical(true);
}

QTreeWidget* Listbox::tree() const {
    return static_cast<QTreeWidget*>(widget());
}

QTreeWidgetItem* Listbox::item(int row) const {
    return tree()->topLevelItem(row);
}

int Listbox::ColumnCount() const {
    return tree()->columnCount();
}

void Listbox::SetColumnCount(int count) {
    tree()->setColumnCount(std::max(count, 1));
    applyColumnWidths();
}

void Listbox::SetColumnWidths(const std::string& widths) {
    columnWidths_ = widths;
    applyColumnWidths();
}

bool Listbox::HasHeading() const {
    return !tree()->isHeaderHidden();
}

void Listbox::SetHasHeading(bool heading) {
    tree()->setHeaderHidden(!heading);
}

void Listbox::Resized() {
    applyColumnWidths();
}

// Pixels and percentages are taken first; the columns given "*", nothing or no entry
// at all share what is left equally.
void Listbox::applyColumnWidths() {
    const int columns = ColumnCount();
    const int total = tree()->viewport()->width();
    std::vector<int> fixed(columns, -1);
    std::istringstream parts(columnWidths_);
    std::string part;
    for (int c = 0; c < columns && std::getline(parts, part, ','); ++c) {
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        if (part.empty() || part == "*")
            continue;
        const int value = std::atoi(part.c_str());
        fixed[c] = part.back() == '%' ? total * value / 100 : value;
    }
    int used = 0;
    int flexible = 0;
    for (int width : fixed) {
        if (width < 0)
            ++flexible;
        else
            used += width;
    }
    const int share = flexible ? std::max(total - used, 0) / flexible : 0;
    for (int c = 0; c < columns; ++c)
        tree()->header()->resizeSection(c, fixed[c] < 0 ? share : fixed[c]);
}

void Listbox::AddRow(const std::string& text) {
    AddRows({Row{{text}, nullptr}});
}

// Each item gets its texts and icon before it joins the list, which then announces
// them to its view once.
void Listbox::AddRows(const std::vector<Row>& rows) {
    if (rows.empty())
        return;
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    const int columns = ColumnCount();
    for (const Row& row : rows) {
        auto* item = new QTreeWidgetItem;
        const int cells = std::min(static_cast<int>(row.cells.size()), columns);
        for (int column = 0; column < cells; ++column)
            item->setText(column, QString::fromStdString(row.cells[column]));
        if (row.picture)
            item->setIcon(0, row.picture->Icon());
        items.append(item);
        pictures_.push_back(row.picture);
    }
    tree()->addTopLevelItems(items);
    lastIndex_ = ListCount() - 1;
}

void Listbox::DeleteAllRows() {
    tree()->clear();
    pictures_.clear();
    lastIndex_ = -1;
}

int Listbox::ListCount() const {
    return tree()->topLevelItemCount();
}

std::string Listbox::Cell(int row, int column) const {
    QTreeWidgetItem* it = item(row);
    return it ? it->text(column).toStdString() : std::string();
}

void Listbox::SetCell(int row, int column, const std::string& text) {
    if (QTreeWidgetItem* it = item(row); it && column >= 0 && column < ColumnCount())
        it->setText(column, QString::fromStdString(text));
}

std::shared_ptr<Picture> Listbox::RowPicture(int row) const {
    return row >= 0 && row < ListCount() ? pictures_[row] : nullptr;
}

void Listbox::SetRowPicture(int row, std::shared_ptr<Picture> picture) {
    QTreeWidgetItem* it = item(row);
    if (!it)
        return;
    it->setIcon(0, picture ? picture->Icon() : QIcon());
    pictures_[row] = std::move(picture);
}

int Listbox::ListIndex() const {
    const auto selected = tree()->selectedItems();
    return selected.isEmpty() ? -1 : tree()->indexOfTopLevelItem(selected.first());
}

void Listbox::SetListIndex(int row) {
    if (QTreeWidgetItem* it = item(row)) {
        tree()->setCurrentItem(it);
        it->setSelected(true);
    } else {
        tree()->clearSelection();
        tree()->setCurrentItem(nullptr);
    }
}

void Listbox::SetScrollBarHorizontal(bool shown) {
    scrollHorizontal_ = shown;
    tree()->setHorizontalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void Listbox::SetScrollBarVertical(bool shown) {
    scrollVertical_ = shown;
    tree()->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool Listbox::Event_CellClick(int row, int column, int x, int y) {
    return CellClick && CellClick(row, column, x, y);
}

bool Listbox::Event_KeyDown(const std::string& key) {
    return KeyDown && KeyDown(key);
}

void Listbox::Event_Change() {
    if (Change)
        Change();
}

}  // namespace platform
