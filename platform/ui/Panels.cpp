#include "platform/ui/Panels.h"

#include <QGroupBox>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

#include "platform/ui/Application.h"

namespace platform {

namespace {
// A tab panel's widget: the tab bar along the top and the pane's frame below it. The
// pages are children covering the whole widget, beneath the tab bar.
class TabFrame : public QWidget {
public:
    QTabBar* bar = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionTabWidgetFrame option;
        option.initFrom(this);
        const int top = bar ? bar->height() : 0;
        option.rect = rect().adjusted(0, top, 0, 0);
        option.tabBarSize = bar ? bar->size() : QSize();
        option.shape = QTabBar::RoundedNorth;
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
    }
};
}  // namespace

PagePanel::PagePanel(ControlOwner& owner, std::string name)
    : PagePanel(owner, std::move(name), new QWidget) {}

PagePanel::PagePanel(ControlOwner& owner, std::string name, QWidget* widget)
    : RectControl(&owner, std::move(name), widget) {}

int PagePanel::AppendPanel() {
    auto* page = new QWidget(widget());
    page->setGeometry(0, 0, widget()->width(), widget()->height());
    pages_.push_back(page);
    const int index = PanelCount() - 1;
    if (value_ < 0) {
        value_ = index;
        Shown(index);
    }
    page->setVisible(index == value_);
    return index;
}

void PagePanel::SetValue(int page) {
    if (page < 0 || page >= PanelCount() || page == value_)
        return;
    value_ = page;
    for (int i = 0; i < PanelCount(); ++i)
        pages_[i]->setVisible(i == page);
    Shown(page);
    RaiseGuarded([&] { Event_Change(); });
}

void PagePanel::Event_Change() {
    if (Change)
        Change();
}

QWidget* PagePanel::HostWidget(int page) const {
    return page >= 0 && page < PanelCount() ? pages_[page] : widget();
}

void PagePanel::Resized() {
    for (QWidget* page : pages_)
        page->setGeometry(0, 0, widget()->width(), widget()->height());
}

TabPanel::TabPanel(ControlOwner& owner, std::string name)
    : PagePanel(owner, std::move(name), new TabFrame), tabBar_(new QTabBar(widget())) {
    static_cast<TabFrame*>(widget())->bar = tabBar_;
    tabBar_->setDrawBase(false);
    QObject::connect(tabBar_, &QTabBar::currentChanged, Receiver(),
                     [this](int index) { SetValue(index); });
}

int TabPanel::AppendTab(const std::string& caption) {
    {
        const QSignalBlocker quiet(tabBar_);
        tabBar_->addTab(QString::fromStdString(caption));
    }
    const int index = PagePanel::AppendPanel();
    tabBar_->raise();
    Resized();
    return index;
}

std::string TabPanel::Caption(int page) const {
    return tabBar_->tabText(page).toStdString();
}

void TabPanel::SetCaption(int page, const std::string& caption) {
    tabBar_->setTabText(page, QString::fromStdString(caption));
}

QWidget* TabPanel::FocusWidget() const {
    return tabBar_;
}

void TabPanel::Shown(int page) {
    const QSignalBlocker quiet(tabBar_);
    tabBar_->setCurrentIndex(page);
}

void TabPanel::Resized() {
    PagePanel::Resized();
    const int height = tabBar_->sizeHint().height();
    tabBar_->setGeometry(0, 0, widget()->width(), height);
    widget()->update();
}

GroupBox::GroupBox(ControlOwner& owner, std::string name)
    : RectControl(&owner, std::move(name), new QGroupBox) {}

QGroupBox* GroupBox::box() const {
    return static_cast<QGroupBox*>(widget());
}

std::string GroupBox::Caption() const {
    return box()->title().toStdString();
}

void GroupBox::SetCaption(const std::string& caption) {
    box()->setTitle(QString::fromStdString(caption));
}

}  // namespace platform
