/*
 * Checks which texts parse_json_document accepts and what it leaves in the output document. Every
 * case starts with a document that already holds content, so a failed parse that left the old
 * content in place would show.
 */
#include <gtest/gtest.h>

#include <QJsonObject>

#include "model/json_document.h"

namespace {

struct json_case {
    const char *text;
    bool accepted;
};

class parse_json_document_cases : public ::testing::TestWithParam<json_case> {};

TEST_P(parse_json_document_cases, accepts_only_object_or_array_documents)
{
    // The marker key tells a replaced document from an untouched one.
    QJsonDocument document = QJsonDocument::fromJson("{\"stale\": 1}");
    EXPECT_EQ(parse_json_document(QByteArray(GetParam().text), document), GetParam().accepted);
    if (!GetParam().accepted) {
        EXPECT_FALSE(document.isObject() && document.object().contains("stale")); // always replaced
    }
}

// Scalars such as 42 or null are valid JSON texts but are refused for not being an object or
// array; surrounding whitespace is allowed, trailing text is not.
INSTANTIATE_TEST_SUITE_P(json_document, parse_json_document_cases,
                         ::testing::Values(json_case{"[1,2]", true}, json_case{"{}", true},
                                           json_case{" {\"a\": [1]}\r\n", true}, json_case{"42", false},
                                           json_case{"\"text\"", false}, json_case{"null", false},
                                           json_case{"", false}, json_case{"{", false},
                                           json_case{"{} trailing", false}));

TEST(json_document, lone_opening_brace_leaves_a_null_document)
{
    QJsonDocument document = QJsonDocument::fromJson("[1]");
    EXPECT_FALSE(parse_json_document("{", document));
    EXPECT_TRUE(document.isNull());
}

} // namespace
