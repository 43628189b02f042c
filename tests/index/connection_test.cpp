// The connection and the schema against a real server: errors come back as
// values of a kind the caller can act on, within their time-outs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "index/pg_connection.h"
#include "index/schema.h"
#include "tests/index/pg_server.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<PgConnection> Connect(const std::string& target, PgTimeouts timeouts = {}) {
    DbResult<std::unique_ptr<PgConnection>> connection = PgConnection::Connect(target, timeouts);
    EXPECT_TRUE(connection) << connection.Error().message;
    return connection ? std::move(*connection) : nullptr;
}

}  // namespace

TEST(PgConnection, ParametersTravelAsDataNeverAsSql) {
    TestPgServer* server = TestPgServer::Shared();
    ASSERT_NE(server, nullptr);
    std::unique_ptr<PgConnection> connection = Connect(server->NewDatabase());
    ASSERT_NE(connection, nullptr);
    const std::string hostile = "'); DROP TABLE x; -- \\ % _ \"";
    const std::string bytes("\0\x01\xff'\\", 5);
    DbResult<PgResult> echoed = connection->Query(
        "SELECT $1::text, $2::bytea, $3::bigint, length($2::bytea)",
        {PgParam::Text(hostile), PgParam::Bytes(bytes), PgParam::Int(-5000000000)});
    ASSERT_TRUE(echoed) << echoed.Error().message;
    EXPECT_EQ(echoed->Row(0).Bytes(0), hostile);
    EXPECT_EQ(echoed->Row(0).Bytes(1), bytes);
    EXPECT_EQ(echoed->Row(0).Int(2), -5000000000);
    EXPECT_EQ(echoed->Row(0).Int(3), 5);
    // A failing statement is an error value, and the connection goes on.
    DbResult<PgResult> failed = connection->Query("SELECT * FROM no_such_table");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.Error().kind, DbFailure::Schema);
    EXPECT_TRUE(connection->Query("SELECT 1"));
}

TEST(PgConnection, AServerThatIsDownOrRefusesIsUnreachableAtOnce) {
    TestPgServer* server = TestPgServer::Shared();
    ASSERT_NE(server, nullptr);
    // A role that does not exist: refused.
    DbResult<std::unique_ptr<PgConnection>> refused =
        PgConnection::Connect(server->Target("postgres", "nobody_here"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Error().kind, DbFailure::Unreachable);
    EXPECT_NE(refused.Error().message.find("nobody_here"), std::string::npos);
    // A port nothing listens on, over the socket and over TCP.
    Clock::time_point start = Clock::now();
    for (const std::string& target : {std::string("host=/nonexistent port=1 dbname=x"),
                                      std::string("postgresql://postgres@127.0.0.1:1/x")}) {
        DbResult<std::unique_ptr<PgConnection>> down = PgConnection::Connect(target);
        ASSERT_FALSE(down) << target;
        EXPECT_EQ(down.Error().kind, DbFailure::Unreachable) << target;
        EXPECT_EQ(down.Error().message.find('\n'), std::string::npos);
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
}

TEST(PgConnection, QueriesAreHeldToTheirTimeOutAndStopWhenCancelled) {
    TestPgServer* server = TestPgServer::Shared();
    ASSERT_NE(server, nullptr);
    std::unique_ptr<PgConnection> connection =
        Connect(server->Target("postgres"),
                {.connect = std::chrono::seconds(5), .query = std::chrono::milliseconds(300)});
    ASSERT_NE(connection, nullptr);
    DbResult<PgResult> slow = connection->Query("SELECT pg_sleep(60)");
    ASSERT_FALSE(slow);
    EXPECT_EQ(slow.Error().kind, DbFailure::TimedOut);
    EXPECT_TRUE(connection->Query("SELECT 1"));

    std::unique_ptr<PgConnection> patient = Connect(server->Target("postgres"));
    ASSERT_NE(patient, nullptr);
    std::atomic<bool> cancel{false};
    std::thread stopper([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel.store(true);
    });
    Clock::time_point start = Clock::now();
    DbResult<void> cancelled = patient->Stream(
        "SELECT pg_sleep(60)", {}, [](const PgRow&) { return true; }, &cancel);
    stopper.join();
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.Error().kind, DbFailure::Cancelled);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    // A callback that has seen enough stops the rest; that is no failure.
    int rows = 0;
    DbResult<void> stopped = patient->Stream("SELECT generate_series(1, 1000000)", {},
                                             [&rows](const PgRow&) { return ++rows < 3; });
    EXPECT_TRUE(stopped) << stopped.Error().message;
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(patient->Query("SELECT 1"));
}

TEST(IndexSchema, MigratesOnceRefusesNewerTablesAndTellsAnEmptyDatabase) {
    TestPgServer* server = TestPgServer::Shared();
    ASSERT_NE(server, nullptr);
    std::string target = server->NewDatabase();
    std::unique_ptr<PgConnection> connection = Connect(target);
    ASSERT_NE(connection, nullptr);
    DbResult<void> empty = CheckIndexSchema(*connection);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.Error().kind, DbFailure::Schema);

    ASSERT_TRUE(MigrateIndexSchema(*connection));
    ASSERT_TRUE(MigrateIndexSchema(*connection));  // a second run changes nothing
    EXPECT_TRUE(CheckIndexSchema(*connection));
    DbResult<PgResult> version = connection->Query("SELECT version FROM plotsieve.schema_version");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->Rows(), 1);
    EXPECT_EQ(version->Row(0).Int(0), kIndexSchemaVersion);
    DbResult<bool> japanese = TrigramsCoverJapanese(*connection);
    ASSERT_TRUE(japanese);
    EXPECT_TRUE(*japanese);

    ASSERT_TRUE(connection->Execute("UPDATE plotsieve.schema_version SET version = 99"));
    DbResult<void> newer = MigrateIndexSchema(*connection);
    ASSERT_FALSE(newer);
    EXPECT_EQ(newer.Error().kind, DbFailure::Schema);
    EXPECT_FALSE(CheckIndexSchema(*connection));
}

TEST(PgConnection, DescribeTargetHidesPasswords) {
    EXPECT_EQ(DescribeTarget("postgresql://writer:s3cret@db.example/plotsieve"),
              "postgresql://writer:***@db.example/plotsieve");
    EXPECT_EQ(DescribeTarget("host=db password=s3cret dbname=x"), "host=db password=*** dbname=x");
    EXPECT_EQ(DescribeTarget("postgresql://db/x?password=s3cret&sslmode=require"),
              "postgresql://db/x?password=***&sslmode=require");
    EXPECT_EQ(DescribeTarget("postgresql://reader@db/x"), "postgresql://reader@db/x");
}
