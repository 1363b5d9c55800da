#pragma once

#include <QList>
#include <QString>

// Call texts written as funders write them, shared by the tests that read them and the
// tests that walk them through the program.

// A funder's name on the first line, an invitation paragraph, a bulleted focus list with
// notes in brackets, eligibility, documents, the proposal's contents and a deadline.
inline const char* const LETTERHEAD_CALL = R"(Greenfield Water Foundation
Clean Water for Schools Grant Call 2027

The Greenfield Water Foundation invites registered non-profit organisations to submit proposals that bring safe drinking water to rural schools in India.

Focus areas:
• Water point repair (repair, rainwater harvesting, filtration)
• Water quality testing in schools
• Hygiene education for pupils (handwashing, menstrual hygiene)
• Community water committees

Who can apply
- Applicants must be registered NGOs with at least 3 years of work.
- The organisation must hold a valid FCRA registration.

Documents to attach
- 12A and 80G certificates
- Audited financial statements for the last three years

Proposal contents
- Problem statement, objectives, activities, a detailed budget and a monitoring plan.

Deadline: 31 March 2027
)";

// A call as its author laid it out in a word processor: paragraphs, list items and table
// rows (cells separated by tabs), in reading order. The same call is pasted as plain text
// (pasted_text) and written as a Word file or a PDF by the tests of the call document roads.
struct CallBlock {
    enum Kind { Paragraph, ListItem, NumberedItem, TableRow };
    Kind Shape;
    const char* Text;
};

// The plain text a writer gets when pasting the call: a blank line between paragraphs,
// list items marked and on consecutive lines, a table row a line.
inline QString pasted_text(const QList<CallBlock>& Blocks) {
    QString Text;
    int Number = 0;
    for (qsizetype Index = 0; Index < Blocks.size(); ++Index) {
        const CallBlock& Block = Blocks.at(Index);
        if (Index > 0) {
            const bool Continues = Block.Shape != CallBlock::Paragraph && Blocks.at(Index - 1).Shape == Block.Shape;
            Text += Continues ? QStringLiteral("\n") : QStringLiteral("\n\n");
        }
        if (Block.Shape == CallBlock::ListItem) {
            Text += QStringLiteral("- ");
        } else if (Block.Shape == CallBlock::NumberedItem) {
            Text += QString::number(++Number) + QStringLiteral(". ");
        }
        Text += QString::fromUtf8(Block.Text);
    }
    return Text + u'\n';
}

// A European programme call with numbered chapters, a total and a range.
inline const QList<CallBlock> EU_CHAPTERS_CALL = {
    {CallBlock::Paragraph, "European Commission"},
    {CallBlock::Paragraph, "Directorate-General for International Partnerships"},
    {CallBlock::Paragraph, "CALL FOR PROPOSALS"},
    {CallBlock::Paragraph, "Civil Society Organisations as Actors of Governance in East Africa"},
    {CallBlock::NumberedItem, "BACKGROUND"},
    {CallBlock::Paragraph,
     "This call was published on 10 January 2027. An information session will be held on 3 February 2027."},
    {CallBlock::NumberedItem, "OBJECTIVES"},
    {CallBlock::Paragraph, "The programme supports projects in local governance, access to justice and media freedom."},
    {CallBlock::NumberedItem, "FINANCIAL ALLOCATION"},
    {CallBlock::Paragraph,
     "The overall indicative amount made available under this call is EUR 6,000,000. Any grant requested under "
     "this call must fall between EUR 300,000 and EUR 750,000."},
    {CallBlock::NumberedItem, "DEADLINE"},
    {CallBlock::Paragraph, "The deadline for submission of full applications is 15 April 2027 at 17:00 Brussels time."},
};

// A private foundation's one-page call in pounds, with a focus list and documents in prose.
inline const QList<CallBlock> UK_FOUNDATION_CALL = {
    {CallBlock::Paragraph, "The Hollybrook Foundation"},
    {CallBlock::Paragraph, "Small Grants for Community Health 2027"},
    {CallBlock::Paragraph, "We fund:"},
    {CallBlock::ListItem, "Mental health peer support"},
    {CallBlock::ListItem, "Community health workers"},
    {CallBlock::ListItem, "Health rights advocacy"},
    {CallBlock::Paragraph,
     "Grants of up to \u00a320,000 are available for one year. Our total budget for this round is \u00a3300,000."},
    {CallBlock::Paragraph, "Please send your annual accounts and a letter of support from a local partner."},
    {CallBlock::Paragraph,
     "Applications close on 14 May 2027. We aim to tell applicants our decision within eight weeks."},
};

// A call whose required sections and their limits are a table with a header row.
inline const QList<CallBlock> SECTIONS_TABLE_CALL = {
    {CallBlock::Paragraph, "Request for Proposals: Girls' Secondary Education Bursaries"},
    {CallBlock::Paragraph, "Proposal contents"},
    {CallBlock::TableRow, "Section\tWord limit"},
    {CallBlock::TableRow, "Executive summary\t300 words"},
    {CallBlock::TableRow, "Problem statement\t500 words"},
    {CallBlock::TableRow, "Project design\t1,500 words"},
    {CallBlock::TableRow, "Monitoring and evaluation\t700 words"},
    {CallBlock::TableRow, "Budget narrative\t2 pages"},
    {CallBlock::Paragraph, "Submit your proposal by 30 June 2027."},
};

// A bilateral agency's two-stage call: the later stage is open to invited applicants only.
inline const QList<CallBlock> TWO_STAGE_CALL = {
    {CallBlock::Paragraph, "Nordland Development Cooperation Agency"},
    {CallBlock::Paragraph, "Call for Proposals: Inclusive Vocational Training in East Africa"},
    {CallBlock::Paragraph, "The call has two stages."},
    {CallBlock::Paragraph, "Deadline for concept notes: 14 May 2027"},
    {CallBlock::Paragraph, "Deadline for full proposals (invited applicants only): 30 September 2027"},
    {CallBlock::Paragraph, "Grants of up to EUR 500,000 per project."},
};

// A Spanish call from Colombia: a range in pesos, Spanish months and deadline cue.
inline const QList<CallBlock> SPANISH_CALL = {
    {CallBlock::Paragraph, "Fundaci\u00f3n Andina para el Desarrollo"},
    {CallBlock::Paragraph, "Convocatoria 2027: Agua y saneamiento rural"},
    {CallBlock::Paragraph, "La fundaci\u00f3n apoya proyectos comunitarios de agua potable en zonas rurales."},
    {CallBlock::Paragraph, "Montos entre COP 50.000.000 y COP 200.000.000 por proyecto."},
    {CallBlock::Paragraph, "Fecha l\u00edmite: 30 de abril de 2027."},
};

// A community fund open on a rolling basis: its only date is the page's own.
inline const char* const ROLLING_CALL = R"(Greenway Community Fund
Awards for All: Community Grants

Grants from £300 to £20,000 for community groups.
There is no deadline. You can apply at any time and we aim to tell you our decision within 12 weeks. The programme is open on a rolling basis.

Last updated: 3 February 2027
)";
