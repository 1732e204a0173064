// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <utility>

// A control that the window builds the first time it is used rather than at start-up. It
// stands where the control's pointer would and is used like one (Memo1->show()); whoever
// uses it first, the window's warm-up or a handler, builds it. It does not turn into a
// pointer by itself: a truth test would build the control to answer. get() builds it and
// says so; isBuilt() asks without building.
template <class Widget> class Deferred
{
public:
    using Builder = std::function<Widget *()>;

    explicit Deferred(Builder build) : m_build(std::move(build)) {}
    Deferred(const Deferred &) = delete;
    Deferred &operator=(const Deferred &) = delete;

    Widget *get() const
    {
        if (!m_widget)
            m_widget = m_build();
        return m_widget;
    }
    Widget *operator->() const { return get(); }

    bool isBuilt() const { return m_widget != nullptr; }

private:
    Builder m_build;
    mutable Widget *m_widget = nullptr;
};
