#pragma once

#include <QString>
#include <QStringList>

struct _xmlDoc;

// Reads XML parts of Word documents in tests with XPath; the prefixes w, r, wp, a, pic and
// rel (package relationships), ct (content types) are bound. A document that does not parse
// and a query that does not evaluate are test failures, so a count of 0 always means that
// the query found nothing.
class XmlQuery {
public:
    // Parses Bytes; a test failure that quotes the parser when they are not XML.
    explicit XmlQuery(const QByteArray& Bytes);
    // Queries a document owned elsewhere; a test failure when there is none.
    explicit XmlQuery(_xmlDoc* Borrowed);
    ~XmlQuery();
    XmlQuery(const XmlQuery&) = delete;
    XmlQuery& operator=(const XmlQuery&) = delete;

    int count(const QString& XPath) const;
    // The string value of an XPath expression ("string(...)", "count(...)" and the like
    // or a node set's first node).
    QString text(const QString& XPath) const;
    // The string value of every node of the set, in document order.
    QStringList texts(const QString& XPath) const;

private:
    _xmlDoc* _doc = nullptr;
    bool _owned = false;
};

// One part of a saved Word package; an empty text when the file or part is missing.
QByteArray docx_part(const QString& Path, const QString& PartName);
