#pragma once

#include <QString>
#include <memory>

// Loading a proposal into the page view: the holds under which its text is replaced and
// restyled, the load of HTML and the body font the view sets the text in. Part of the view
// role (MakerView); GUI thread only.
class MakerViewLoading {
public:
    virtual ~MakerViewLoading() = default;

    // What a hold_* call returns: the hold ends when it is destroyed.
    class Hold {
    public:
        virtual ~Hold() = default;
    };

    // Held while a proposal is loaded into the text: the text may be replaced and restyled at
    // will and its pages are counted once the outermost hold ends (the pages the window shows
    // at once, the others in idle steps). The restyle hold is for a text restyled through and
    // through (margins, fonts, pictures at once): it is laid out once, after, the view staying
    // where it was.
    virtual std::unique_ptr<Hold> hold_load() = 0;
    virtual std::unique_ptr<Hold> hold_restyle() = 0;
    // Puts Html in as the whole text, with its named anchors loaded quickly.
    virtual void load_html(const QString& Html) = 0;
    // The body font the view sets the text in (the document's default font).
    virtual void set_body_font(const QString& Family, double PointSize) = 0;
};
