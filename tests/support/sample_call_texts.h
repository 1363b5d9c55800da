#pragma once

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
