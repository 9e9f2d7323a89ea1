#pragma once
// The anonymizer of one case together with the dictionary it works on, kept
// as one object so that a caller holding it can never outlive the
// dictionary. Every holder gets an instance of its own; instances of one
// case agree through the database (see AnonStore).
#include "anon/anon_store.h"
#include "anon/anonymizer.h"

#include <cstdint>
#include <memory>

namespace verdolina::anon {

class CaseAnonymizer {
public:
    CaseAnonymizer(
        std::int64_t case_id, storage::Database& db, const storage::FieldCipher& cipher, AnonymizerOptions options)
        : own_(std::make_unique<AnonStore>(case_id, &db, &cipher))
        , store_(own_.get())
        , anon_(*store_, std::move(options))
    {
    }
    // Over a dictionary the caller keeps alive (a request's own, in memory).
    CaseAnonymizer(AnonStore& store, AnonymizerOptions options)
        : store_(&store)
        , anon_(*store_, std::move(options))
    {
    }
    CaseAnonymizer(const CaseAnonymizer&) = delete;
    CaseAnonymizer& operator=(const CaseAnonymizer&) = delete;

    AnonStore& store() { return *store_; }
    Anonymizer& anon() { return anon_; }

private:
    std::unique_ptr<AnonStore> own_;
    AnonStore* store_;
    Anonymizer anon_;
};

} // namespace verdolina::anon
