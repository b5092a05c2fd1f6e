#pragma once

#include <deque>
#include <string>
#include <vector>

namespace standin {

// What the host has lent to the libraries and not got back, and what they did wrong on the way.
// One for the process, like the heap of values whose references it follows.
class Ledger {
public:
    class Account {
    public:
        explicit Account(std::string name) : name(std::move(name)) {}

        void Lend() { ++outstanding; }
        // Returning what was not lent is a fault, and gives false.
        bool Return();
        int Outstanding() const { return outstanding; }

    private:
        friend class Ledger;
        std::string name;
        int outstanding = 0;
    };

    static Ledger& Get();

    // The account of that name, opened on first use.
    Account& operator[](const std::string& name);

    void Fault(std::string what);

    // The faults so far and every account out of balance; the ledger then starts afresh.
    std::vector<std::string> Settle();

private:
    std::deque<Account> accounts;
    std::vector<std::string> faults;
};

}  // namespace standin
