#pragma once

// The participant's ledger of his network; program-wide state that lives for the whole run.
class Ledger {
public:
    Ledger() = default;
};
