/*
 * Counts what is out under each name and collects faults as text, up to a limit. Settling turns
 * each count above zero into a fault, then hands over the list and empties it.
 */
#include "standin_host/ledger.h"

#include <algorithm>
#include <utility>

namespace standin {
namespace {

// A fault inside a loop would bury the first ones, which tell the most.
constexpr std::size_t MostFaultsKept = 20;

}  // namespace

bool Ledger::Account::Return() {
    if (outstanding == 0) {
        Get().Fault(name + ": given back more often than lent");
        return false;
    }
    --outstanding;
    return true;
}

Ledger& Ledger::Get() {
    static Ledger ledger;
    return ledger;
}

Ledger::Account& Ledger::operator[](const std::string& name) {
    // A deque does not move its elements when one is added at the end, so callers may keep the
    // reference.
    const auto found = std::ranges::find(accounts, name, &Account::name);
    return found != accounts.end() ? *found : accounts.emplace_back(name);
}

void Ledger::Fault(std::string what) {
    if (faults.size() < MostFaultsKept)
        faults.push_back(std::move(what));
}

std::vector<std::string> Ledger::Settle() {
    for (Account& account : accounts) {
        // Added past the limit in Fault, so that a full list hides no open account.
        if (const int left = std::exchange(account.outstanding, 0))
            faults.push_back(account.name + ": " + std::to_string(left) + " never given back");
    }
    return std::exchange(faults, {});
}

}  // namespace standin
