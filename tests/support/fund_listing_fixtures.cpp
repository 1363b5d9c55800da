#include "tests/support/fund_listing_fixtures.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

QByteArray escaped(const QString& Text) {
    return Text.toHtmlEscaped().toUtf8();
}

}  // namespace

QByteArray rss_feed(const QList<FeedItemFixture>& Items) {
    QByteArray Out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Listing</title>\n";
    for (const FeedItemFixture& Item : Items) {
        Out += "<item>";
        if (!Item.Title.isEmpty()) {
            Out += "<title>" + escaped(Item.Title) + "</title>";
        }
        if (!Item.Link.isEmpty()) {
            Out += "<link>" + escaped(Item.Link) + "</link>";
        }
        if (!Item.PubDate.isEmpty()) {
            Out += "<pubDate>" + escaped(Item.PubDate) + "</pubDate>";
        }
        for (const QString& Category : Item.Categories) {
            Out += "<category><![CDATA[" + Category.toUtf8() + "]]></category>";
        }
        if (!Item.Description.isEmpty()) {
            Out += "<description><![CDATA[" + Item.Description.toUtf8() + "]]></description>";
        }
        Out += "</item>\n";
    }
    return Out + "</channel></rss>\n";
}

QList<FeedItemFixture> numbered_feed_items(int Count, const QString& LinkBase, const QDate& Listed) {
    QList<FeedItemFixture> Items;
    for (int Number = 1; Number <= Count; ++Number) {
        Items.append({QStringLiteral("Water Fund %1 (Kenya)").arg(Number),
                      QStringLiteral("%1/call-%2/").arg(LinkBase).arg(Number),
                      QStringLiteral("<p>Grants for clean water projects, round %1.</p>").arg(Number),
                      rfc2822(Listed),
                      {}});
    }
    return Items;
}

QString rfc2822(const QDate& Date) {
    return QDateTime(Date, QTime(12, 0), QTimeZone::utc()).toString(Qt::RFC2822Date);
}

QByteArray simple_pdf(const QStringList& Lines) {
    QByteArray Content = "BT /F1 12 Tf 14 TL 72 760 Td\n";
    for (const QString& Line : Lines) {
        QByteArray Text = Line.toLatin1();
        Text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
        Content += "(" + Text + ") Tj T*\n";
    }
    Content += "ET";
    const QList<QByteArray> Objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(Content.size()) + " >>\nstream\n" + Content + "\nendstream",
    };
    QByteArray Out = "%PDF-1.4\n";
    QList<qsizetype> Offsets;
    for (qsizetype Index = 0; Index < Objects.size(); ++Index) {
        Offsets.append(Out.size());
        Out += QByteArray::number(Index + 1) + " 0 obj\n" + Objects.at(Index) + "\nendobj\n";
    }
    const qsizetype XrefAt = Out.size();
    Out += "xref\n0 " + QByteArray::number(Objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype Offset : Offsets) {
        Out += QByteArray::number(Offset).rightJustified(10, '0') + " 00000 n \n";
    }
    Out += "trailer\n<< /Size " + QByteArray::number(Objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(XrefAt) + "\n%%EOF\n";
    return Out;
}

QByteArray listing_page(const QString& SiteBase, const QString& OtherSiteBase) {
    const QByteArray Site = SiteBase.toUtf8();
    const QByteArray Other = OtherSiteBase.toUtf8();
    return "<!DOCTYPE html><html><head><title>Open calls</title></head><body>"
           "<header><nav><a href=\"/\">Home</a><a href=\"" +
           Site +
           "/calls/youth-fund\">Youth Innovation Fund 2027</a></nav></header>"
           "<main><h1>Open funding calls</h1>"
           "<p>Calls currently open to applicants.</p>"
           "<h2><a href=\"/calls/youth-fund\">Read more</a></h2>"
           "<h2><a href=\"/calls/youth-fund\">Youth Innovation Fund 2027</a></h2>"
           "<p>Open to organisations in Kenya. It is funded by the Lake Basin Trust, which backs youth groups. "
           "Deadline: 15 March 2027.</p>"
           "<h2><a href=\"/calls/climate\">Global Climate Grants</a></h2>"
           "<p>Grants for international climate projects. Deadline: 30 April 2027.</p>"
           "<h2><a href=\"/calls/local\">Riverside Community Grant</a></h2>"
           "<p>Small grants for the riverside neighbourhood.</p>"
           "<h2><a href=\"" +
           Other +
           "/docs/annual-call.pdf\">Our annual call document (Uganda)</a></h2>"
           "<p>Download the call document.</p>"
           "<p><a href=\"/about\">About us</a> <a href=\"/grants?page=2\">More grants</a></p>"
           "</main><footer><a href=\"/calls/footer-grant\">Footer Grant Programme</a></footer></body></html>";
}

void serve_call_with_official_page(HttpsStandInSite& Listing, HttpsStandInSite& Funder) {
    Listing.set_reply(
        "/call", HttpsStandInSite::page("<html><body><main><h1>Clean Water Fund</h1>"
                                        "<p>The Clean Water Fund supports water projects in Kenya.</p>"
                                        "<p><a href=\"https://www.facebook.com/sharer?u=call\">Apply via Facebook</a> "
                                        "<a href=\"" +
                                        Funder.url("/programme").toUtf8() +
                                        "\">Apply on the official website</a></p></main></body></html>"));
    QByteArray Programme =
        "<html><body><main><h1>Clean Water Fund 2027</h1>"
        "<p>The Clean Water Fund offers grants of USD 50,000 to community organisations that bring safe "
        "drinking water to rural districts.</p>"
        "<p>Applications open on 1 February 2027. The deadline for applications is 30 April 2027.</p>"
        "<p>Eligibility: registered NGOs working in Kenya with audited accounts.</p>"
        "<p>Read the <a href=\"/files/guidelines.pdf\">Call guidelines (PDF)</a> before you apply.</p>";
    // Long enough that the funder's page, not the short summary, leads the description.
    for (int Section = 1; Section <= 6; ++Section) {
        Programme += "<p>Section " + QByteArray::number(Section) +
                     ": projects must show how water points will be kept working after the grant ends, "
                     "with a plan agreed by the community.</p>";
    }
    Programme += "</main></body></html>";
    Funder.set_reply("/programme", HttpsStandInSite::page(Programme));
    Funder.set_reply(
        "/files/guidelines.pdf",
        HttpsStandInSite::page(simple_pdf({"Clean Water Fund guidelines", "Projects may last up to 18 months.",
                                           "Send the budget and the registration certificate."}),
                               "application/pdf"));
}
