#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

class QTabBar;
class QGroupBox;

namespace platform {

// A panel of pages, one shown at a time. Every page covers the whole panel, so the
// controls on a page are placed relative to the panel's top-left corner and keep exact
// window coordinates. Change is raised whenever Value changes, by the user or from code.
class PagePanel : public RectControl {
public:
    PagePanel(ControlOwner& owner, std::string name);

    int PanelCount() const { return static_cast<int>(pages_.size()); }
    // Adds a page at the end and returns its index.
    virtual int AppendPanel();
    int Value() const { return value_; }
    void SetValue(int page);

    std::function<void()> Change;
    virtual void Event_Change();

    QWidget* HostWidget(int page) const override;

protected:
    PagePanel(ControlOwner& owner, std::string name, QWidget* widget);
    virtual void Shown(int page) { (void)page; }
    void Resized() override;

private:
    std::vector<QWidget*> pages_;
    int value_ = -1;
};

// A page panel with a tab for each page along its top edge.
class TabPanel : public PagePanel {
public:
    TabPanel(ControlOwner& owner, std::string name);

    // Adds a page with a tab captioned `caption`; returns its index.
    int AppendTab(const std::string& caption);
    int AppendPanel() override { return AppendTab(""); }
    std::string Caption(int page) const;
    void SetCaption(int page, const std::string& caption);

    QTabBar* tabBar() const { return tabBar_; }
    QWidget* FocusWidget() const override;

protected:
    void Shown(int page) override;
    void Resized() override;

private:
    QTabBar* tabBar_;
};

class GroupBox : public RectControl {
public:
    GroupBox(ControlOwner& owner, std::string name);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

private:
    QGroupBox* box() const;
};

}  // namespace platform
