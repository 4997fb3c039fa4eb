#pragma once
// Marks a setting that editing tools show but do not let anyone change. It has no fields.
struct ReadOnly {};
