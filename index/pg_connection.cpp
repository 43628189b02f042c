#include "index/pg_connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

// How long past the query's time-out the client waits for a server that
// sends nothing, before it gives up on the connection.
constexpr std::chrono::seconds kSilenceGrace{5};
// How often a wait looks at the cancel flag.
constexpr int kPollMilliseconds = 100;

// SQLSTATE codes the caller can act on.
constexpr std::string_view kQueryCanceled = "57014";
constexpr std::string_view kInsufficientPrivilege = "42501";
constexpr std::string_view kUndefinedTable = "42P01";
constexpr std::string_view kInvalidSchemaName = "3F000";

// libpq's words on one line: "ERROR:  " and the trailing line end dropped,
// the lines of a detail joined.
std::string OneLine(std::string_view text) {
    std::string line;
    for (char ch : text) {
        if (ch == '\n' || ch == '\t') {
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += ch;
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

uint64_t BigEndian(const char* bytes, int length) {
    uint64_t value = 0;
    for (int k = 0; k < length; ++k) value = value << 8 | static_cast<uint8_t>(bytes[k]);
    return value;
}

}  // namespace

bool PgRow::IsNull(int column) const { return PQgetisnull(m_result, m_row, column) != 0; }

std::string_view PgRow::Bytes(int column) const {
    if (IsNull(column)) return {};
    return {PQgetvalue(m_result, m_row, column),
            static_cast<size_t>(PQgetlength(m_result, m_row, column))};
}

int64_t PgRow::Int(int column) const {
    if (IsNull(column)) return 0;
    int length = PQgetlength(m_result, m_row, column);
    uint64_t raw = BigEndian(PQgetvalue(m_result, m_row, column), length);
    // Sign-extend int2 and int4.
    if (length < 8) {
        uint64_t sign = uint64_t{1} << (length * 8 - 1);
        raw = (raw ^ sign) - sign;
    }
    return static_cast<int64_t>(raw);
}

bool PgRow::Bool(int column) const {
    return !IsNull(column) && PQgetvalue(m_result, m_row, column)[0] != 0;
}

int64_t PgRow::Timestamp(int column) const {
    if (IsNull(column)) return 0;
    // Microseconds since 2000-01-01 00:00 UTC.
    constexpr int64_t kEpoch2000 = 946684800;
    int64_t micros = Int(column);
    int64_t seconds = micros / 1000000;
    if (micros % 1000000 < 0) --seconds;
    return seconds + kEpoch2000;
}

PgResult::PgResult(pg_result* result) : m_result(result) {}

PgResult::~PgResult() {
    if (m_result != nullptr) PQclear(m_result);
}

PgResult::PgResult(PgResult&& other) noexcept : m_result(other.m_result) {
    other.m_result = nullptr;
}

PgResult& PgResult::operator=(PgResult&& other) noexcept {
    if (this != &other) {
        if (m_result != nullptr) PQclear(m_result);
        m_result = other.m_result;
        other.m_result = nullptr;
    }
    return *this;
}

int PgResult::Rows() const { return m_result != nullptr ? PQntuples(m_result) : 0; }

DbResult<std::unique_ptr<PgConnection>> PgConnection::Connect(const std::string& target,
                                                              PgTimeouts timeouts) {
    // Settings before "dbname" are defaults the target may override; those
    // after it hold whatever the target says.
    std::string connectSeconds =
        std::to_string(std::max<int64_t>(2, (timeouts.connect.count() + 999) / 1000));
    const char* keys[] = {"connect_timeout",
                          "keepalives",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "application_name",
                          "dbname",
                          "client_encoding",
                          nullptr};
    const char* values[] = {connectSeconds.c_str(), "1",    "10",   "5", "3", "plotsieve",
                            target.c_str(),         "UTF8", nullptr};
    pg_conn* connection = PQconnectdbParams(keys, values, 1);
    if (connection == nullptr) return DbError{DbFailure::Other, "out of memory"};
    if (PQstatus(connection) != CONNECTION_OK) {
        std::string message = OneLine(PQerrorMessage(connection));
        PQfinish(connection);
        bool timedOut = message.find("timeout expired") != std::string::npos;
        return DbError{timedOut ? DbFailure::TimedOut : DbFailure::Unreachable, message};
    }
    // The server's notices ("extension already exists, skipping") are not
    // the user's business: libpq would print them on stderr.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    std::unique_ptr<PgConnection> made(new PgConnection(connection, timeouts));
    // The index is read where its pages are cached or on solid-state disks:
    // a random page costs little more than one read in sequence. Priced at
    // the server's default (a spinning disk's), a piece whose rows the
    // trigram index overestimates is joined by scanning every drawing (0.1 s
    // at a million) instead of looking up the few it holds (5 ms). Nor are
    // worker processes started for a query: a search looks up a few hundred
    // rows, which a worker's start costs several times over (at a million
    // drawings, p95 7 ms without, 41 ms with), and the server's processors
    // are busy with the other users' searches.
    DbResult<void> set =
        made->Execute("SET statement_timeout = " + std::to_string(timeouts.query.count()) +
                      "; SET random_page_cost = 1.1; SET max_parallel_workers_per_gather = 0");
    if (!set) return set.Error();
    return made;
}

PgConnection::PgConnection(pg_conn* connection, PgTimeouts timeouts)
    : m_connection(connection), m_timeouts(timeouts) {}

PgConnection::~PgConnection() {
    if (m_connection != nullptr) PQfinish(m_connection);
}

bool PgConnection::Usable() const {
    return m_connection != nullptr && PQstatus(m_connection) == CONNECTION_OK;
}

DbResult<void> PgConnection::Send(const std::string& sql, const std::vector<PgParam>* params) {
    if (!Usable()) return DbError{DbFailure::Unreachable, "the connection to the server was lost"};
    m_cancelRequested = false;
    m_timedOut = false;
    int sent;
    if (params == nullptr) {
        sent = PQsendQuery(m_connection, sql.c_str());
    } else {
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const PgParam& param : *params) {
            values.push_back(param.value.data());
            lengths.push_back(static_cast<int>(param.value.size()));
            formats.push_back(param.binary ? 1 : 0);
        }
        sent = PQsendQueryParams(m_connection, sql.c_str(), static_cast<int>(params->size()),
                                 nullptr, values.data(), lengths.data(), formats.data(), 1);
    }
    if (sent == 0) return ErrorOf(nullptr);
    return {};
}

void PgConnection::RequestCancel() {
    if (PGcancel* cancel = PQgetCancel(m_connection)) {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    }
}

DbResult<pg_result*> PgConnection::NextResult(const std::atomic<bool>* cancel) {
    Clock::time_point deadline = Clock::now() + m_timeouts.query + kSilenceGrace;
    while (PQisBusy(m_connection)) {
        if (cancel != nullptr && cancel->load() && !m_cancelRequested) {
            m_cancelRequested = true;
            RequestCancel();
        }
        if (Clock::now() > deadline) {
            if (m_timedOut) {
                // Not even the cancel was answered: the connection is given up.
                PQfinish(m_connection);
                m_connection = nullptr;
                return DbError{DbFailure::TimedOut, "the server did not answer in time"};
            }
            m_timedOut = true;
            RequestCancel();
            deadline = Clock::now() + kSilenceGrace;
        }
        pollfd ready{.fd = PQsocket(m_connection), .events = POLLIN, .revents = 0};
        if (ready.fd < 0) return ErrorOf(nullptr);
        if (poll(&ready, 1, kPollMilliseconds) > 0 && !m_timedOut) {
            deadline = Clock::now() + m_timeouts.query + kSilenceGrace;
        }
        if (PQconsumeInput(m_connection) == 0) return ErrorOf(nullptr);
    }
    return PQgetResult(m_connection);
}

void PgConnection::Drain() {
    while (pg_result* rest = PQgetResult(m_connection)) PQclear(rest);
}

DbError PgConnection::ErrorOf(const pg_result* result) const {
    if (m_connection == nullptr) return {DbFailure::Unreachable, "the connection was given up"};
    if (result == nullptr || PQstatus(m_connection) != CONNECTION_OK) {
        std::string message = OneLine(PQerrorMessage(m_connection));
        if (message.empty()) message = "the connection to the server was lost";
        return {DbFailure::Unreachable, message};
    }
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    std::string message = OneLine(primary != nullptr ? primary : PQresultErrorMessage(result));
    std::string_view code = state != nullptr ? state : "";
    if (code == kQueryCanceled) {
        if (m_cancelRequested && !m_timedOut) return {DbFailure::Cancelled, message};
        return {DbFailure::TimedOut, message};
    }
    if (code == kInsufficientPrivilege) return {DbFailure::Denied, message};
    if (code == kUndefinedTable || code == kInvalidSchemaName) return {DbFailure::Schema, message};
    if (code.starts_with("08") || code.starts_with("57P")) return {DbFailure::Unreachable, message};
    return {DbFailure::Other, message};
}

DbResult<void> PgConnection::Execute(const std::string& sql) {
    if (DbResult<void> sent = Send(sql, nullptr); !sent) return sent;
    std::optional<DbError> failure;
    for (;;) {
        DbResult<pg_result*> next = NextResult(nullptr);
        if (!next) return next.Error();
        if (*next == nullptr) break;
        ExecStatusType status = PQresultStatus(*next);
        if (!failure && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            failure = ErrorOf(*next);
        }
        PQclear(*next);
    }
    if (failure) return *failure;
    return {};
}

DbResult<PgResult> PgConnection::Query(const std::string& sql, const std::vector<PgParam>& params) {
    if (DbResult<void> sent = Send(sql, &params); !sent) return sent.Error();
    std::optional<PgResult> rows;
    std::optional<DbError> failure;
    for (;;) {
        DbResult<pg_result*> next = NextResult(nullptr);
        if (!next) return next.Error();
        if (*next == nullptr) break;
        ExecStatusType status = PQresultStatus(*next);
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            if (!rows)
                rows.emplace(*next);
            else
                PQclear(*next);
        } else {
            if (!failure) failure = ErrorOf(*next);
            PQclear(*next);
        }
    }
    if (failure) return *failure;
    if (!rows) return DbError{DbFailure::Other, "the server gave no result"};
    return std::move(*rows);
}

DbResult<void> PgConnection::Stream(const std::string& sql, const std::vector<PgParam>& params,
                                    const std::function<bool(const PgRow&)>& onRow,
                                    const std::atomic<bool>* cancel) {
    if (DbResult<void> sent = Send(sql, &params); !sent) return sent;
    PQsetSingleRowMode(m_connection);
    std::optional<DbError> failure;
    bool stopped = false;
    std::atomic<bool> stop{false};
    for (;;) {
        DbResult<pg_result*> next = NextResult(stopped ? &stop : cancel);
        if (!next) return next.Error();
        if (*next == nullptr) break;
        PgResult result(*next);
        ExecStatusType status = PQresultStatus(*next);
        if (status == PGRES_SINGLE_TUPLE) {
            if (!stopped && !onRow(result.Row(0))) {
                stopped = true;
                stop.store(true);
            }
        } else if (status != PGRES_TUPLES_OK && !failure) {
            failure = ErrorOf(*next);
        }
    }
    // A stop asked for by the caller's callback is no failure.
    if (failure && !(stopped && failure->kind == DbFailure::Cancelled)) return *failure;
    return {};
}

DbResult<void> PgConnection::CopyIn(const std::string& sql, std::string_view data) {
    if (DbResult<void> sent = Send(sql, nullptr); !sent) return sent;
    DbResult<pg_result*> started = NextResult(nullptr);
    if (!started) return started.Error();
    if (*started == nullptr) return DbError{DbFailure::Other, "the server gave no result"};
    PgResult start(*started);
    if (PQresultStatus(*started) != PGRES_COPY_IN) {
        DbError error = ErrorOf(*started);
        Drain();
        return error;
    }
    // Sent in pieces, so that no single message is larger than libpq likes.
    constexpr size_t kPiece = size_t{1} << 20;
    bool sentAll = true;
    for (size_t at = 0; at < data.size() && sentAll; at += kPiece) {
        size_t length = std::min(kPiece, data.size() - at);
        sentAll = PQputCopyData(m_connection, data.data() + at, static_cast<int>(length)) == 1;
    }
    if (PQputCopyEnd(m_connection, sentAll ? nullptr : "the client could not send the rows") != 1) {
        return ErrorOf(nullptr);
    }
    std::optional<DbError> failure;
    for (;;) {
        DbResult<pg_result*> next = NextResult(nullptr);
        if (!next) return next.Error();
        if (*next == nullptr) break;
        if (PQresultStatus(*next) != PGRES_COMMAND_OK && !failure) failure = ErrorOf(*next);
        PQclear(*next);
    }
    if (failure) return *failure;
    return {};
}

std::string DescribeTarget(std::string_view target) {
    std::string text(target);
    // URI: scheme://user:password@host...
    size_t scheme = text.find("://");
    if (scheme != std::string::npos) {
        size_t start = scheme + 3;
        size_t at = text.find('@', start);
        size_t slash = text.find('/', start);
        if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
            size_t colon = text.find(':', start);
            if (colon != std::string::npos && colon < at) {
                text.replace(colon + 1, at - colon - 1, "***");
            }
        }
    }
    // Key-value form, or a URI parameter: password=...
    for (size_t key = text.find("password="); key != std::string::npos;
         key = text.find("password=", key + 1)) {
        size_t value = key + 9;
        size_t end = value;
        if (end < text.size() && text[end] == '\'') {
            end = text.find('\'', end + 1);
            end = end == std::string::npos ? text.size() : end + 1;
        } else {
            while (end < text.size() && text[end] != ' ' && text[end] != '&') ++end;
        }
        text.replace(value, end - value, "***");
    }
    return text;
}

void AppendCopyText(std::string& out, std::string_view text) {
    for (char ch : text) {
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += ch;
        }
    }
}

void AppendCopyBytes(std::string& out, std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    out += "\\\\x";
    for (char ch : bytes) {
        auto byte = static_cast<uint8_t>(ch);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
}
