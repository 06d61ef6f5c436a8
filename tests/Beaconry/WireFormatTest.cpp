/*
 * Checks the analytics wire format at three levels: how AnalyticsValue compares and reads Qt JSON
 * values, the compact text JsonWriter makes for strings and numbers, and the exact bytes the
 * payload, event and batch encoders produce. Each writer result is parsed again with QJsonDocument
 * to show it gives back the same value. Non-finite numbers must make every encoder fail, and
 * encodedBatchSize must agree with the length of the batch actually built.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>

#include "Beaconry/AnalyticsValue.hpp"
#include "Beaconry/JsonWriter.hpp"
#include "Beaconry/WireFormat.hpp"
#include "TestSupport.hpp"

namespace beaconry {
namespace {

using test_support::eventID;

// Values of different kinds never compare equal, even when they look alike, such as true and 1 or
// 1 and "1". Numbers compare as doubles, so 0.0 equals -0.0 and NaN equals nothing, not even
// itself.
TEST(AnalyticsValue, EqualityFollowsCaseAndFloatingPointRules) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        AnalyticsValue a, b;
        bool equal;
    } cases[] = {
        {AnalyticsValue::boolean(true), AnalyticsValue::number(1), false},
        {AnalyticsValue::number(1), AnalyticsValue::string(QStringLiteral("1")), false},
        {AnalyticsValue::boolean(false), AnalyticsValue::number(0), false},
        {AnalyticsValue::number(0.0), AnalyticsValue::number(-0.0), true},
        {AnalyticsValue::number(nan), AnalyticsValue::number(nan), false},
        {AnalyticsValue::string(QStringLiteral("a")), AnalyticsValue::string(QStringLiteral("a")), true},
        {AnalyticsValue::boolean(true), AnalyticsValue::boolean(true), true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal);
}

TEST(AnalyticsValue, ReadsBooleanThenNumberThenString) {
    // A JSON null, array or object has no AnalyticsValue, so fromJson gives an empty result for
    // the last three elements.
    const QJsonArray values = QJsonDocument::fromJson(R"([true, 1, "1", null, [1], {"a": 1}])").array();
    EXPECT_EQ(AnalyticsValue::fromJson(values[0]), AnalyticsValue::boolean(true));
    EXPECT_EQ(AnalyticsValue::fromJson(values[1]), AnalyticsValue::number(1));
    EXPECT_EQ(AnalyticsValue::fromJson(values[2]), AnalyticsValue::string(QStringLiteral("1")));
    EXPECT_FALSE(AnalyticsValue::fromJson(values[3]));
    EXPECT_FALSE(AnalyticsValue::fromJson(values[4]));
    EXPECT_FALSE(AnalyticsValue::fromJson(values[5]));
}

TEST(JsonWriter, WritesCompactEscapedStrings) {
    struct Case {
        QString input;
        QByteArray json;
    } cases[] = {
        {QStringLiteral("/path/to"), R"("\/path\/to")"},
        {QStringLiteral("say \"hi\" \\ there"), R"("say \"hi\" \\ there")"},
        {QStringLiteral("a\nb\tc\r\b\f"), R"("a\nb\tc\r\b\f")"},
        {QString(QChar(0x01)) + QChar(0x1f), R"("\u0001\u001f")"},
        {QStringLiteral("Grüße 👻"), QByteArray("\"Gr\xc3\xbc\xc3\x9f"
                                               "e \xf0\x9f\x91\xbb\"")},
    };
    for (const auto& c : cases) {
        JsonWriter writer;
        writer.string(c.input);
        EXPECT_EQ(writer.finish(), c.json) << c.input.toStdString();
        // What is written reads back as the same text.
        EXPECT_EQ(QJsonDocument::fromJson("[" + c.json + "]").array().at(0).toString(), c.input);
    }
}

TEST(JsonWriter, NumbersReadBackAsTheSameValue) {
    // Each value, including negative zero, the smallest subnormal and the largest double, must
    // parse back to exactly the same double, and the written text must hold no spaces.
    const double values[] = {0,
                             -0.0,
                             1,
                             1512,
                             -3,
                             0.1,
                             1.5,
                             1700000000123.456,
                             1e21,
                             1e-7,
                             5e-324,
                             std::numeric_limits<double>::max(),
                             123456789012345678.0};
    for (double value : values) {
        JsonWriter writer;
        writer.number(value);
        const QByteArray json = *writer.finish();
        EXPECT_EQ(QJsonDocument::fromJson("[" + json + "]").array().at(0).toDouble(), value) << json.toStdString();
        EXPECT_FALSE(json.contains(' '));
    }
    // A whole number is written with no fraction or exponent, so 1512 gives exactly the four bytes
    // 1512.
    JsonWriter whole;
    whole.number(1512);
    EXPECT_EQ(whole.finish(), QByteArray("1512"));
}

// Infinity and NaN have no JSON form. A payload holding one gives an empty result from
// encodePayload, and so do the event and the batch built around it.
TEST(WireFormat, NonFiniteNumbersFailEveryEncoding) {
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        const AnalyticsDictionary payload{{QStringLiteral("x"), AnalyticsValue::number(bad)}};
        EXPECT_FALSE(encodePayload(payload));
        Event event{eventID(1), QStringLiteral("e"), 1, payload, {}, false};
        EXPECT_FALSE(encodeEvent(event));
        EXPECT_FALSE(encodeBatch(Batch{QStringLiteral("id"), std::nullopt, {event}}));
    }
}

// The expected bytes fix the key order: itemId, audienceToken, events, and within each event id,
// name, timestamp, payload, context, testMode. The event id is written in upper case, itemId keeps
// its lower-case text, and the timestamp keeps its fraction.
TEST(WireFormat, BatchBytesAreExact) {
    Event event{QUuid(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")),
                QStringLiteral("app_launch"),
                1700000000000.25,
                {{QStringLiteral("flag"), AnalyticsValue::boolean(true)},
                 {QStringLiteral("n"), AnalyticsValue::number(1)},
                 {QStringLiteral("path"), AnalyticsValue::string(QStringLiteral("/a"))}},
                {{QStringLiteral("screenWidth"), AnalyticsValue::number(1512)}},
                true};
    const QString itemId = test_support::appID.toString(QUuid::WithoutBraces);

    const auto withToken = encodeBatch(Batch{itemId, QString(64, QLatin1Char('f')), {event}});
    ASSERT_TRUE(withToken);
    EXPECT_EQ(*withToken, QByteArray(R"({"itemId":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","audienceToken":")") +
                              QByteArray(64, 'f') +
                              R"(","events":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"app_launch",)"
                              R"("timestamp":1700000000000.25,"payload":{"flag":true,"n":1,"path":"\/a"},)"
                              R"("context":{"screenWidth":1512},"testMode":true}]})");

    // Without a token the key is left out, never written as null.
    const auto withoutToken = encodeBatch(Batch{itemId, std::nullopt, {event, event}});
    ASSERT_TRUE(withoutToken);
    EXPECT_FALSE(withoutToken->contains("audienceToken"));
    // With the token left out, its comma goes too, so the text runs straight from itemId to
    // events.
    EXPECT_TRUE(withoutToken->startsWith(R"({"itemId":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","events":[{)"));
    EXPECT_EQ(QJsonDocument::fromJson(*withoutToken).object().value(QStringLiteral("events")).toArray().size(), 2);

    // The size computed without building the text matches it.
    const std::vector<QByteArray> encoded{*encodeEvent(event), *encodeEvent(event), *encodeEvent(event)};
    // Count 0 checks an empty events array. Each count sizes only the first count encoded events,
    // with no token and with a one-letter token, against a batch built from just those events.
    for (std::size_t count = 0; count <= 3; ++count) {
        const std::vector<QByteArray> first(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(count));
        EXPECT_EQ(encodedBatchSize(itemId, std::nullopt, encoded, count),
                  encodeBatch(itemId, std::nullopt, first).size());
        EXPECT_EQ(encodedBatchSize(itemId, QStringLiteral("t"), encoded, count),
                  encodeBatch(itemId, QStringLiteral("t"), first).size());
    }
}

}  // namespace
}  // namespace beaconry
