// INSERT: the per-row path of every conversion, so values are assigned into reused
// buffers and bound without copies.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_assign.h"
#include "engine/execution/db2lite_session.h"
#include "engine/sql/db2lite_rewriter.h"
#include "engine/statements/db2lite_authorization.h"
#include "engine/statements/db2lite_bind.h"
#include "engine/statements/db2lite_constraint.h"
#include "engine/statements/db2lite_data_change.h"
#include "engine/statements/db2lite_statement_factory.h"

namespace {

using tk = db2lite_token_kind;

// Where each column of an inserted row gets its value from.
struct producer {
    enum class kind_t : std::uint8_t {
        parameter,       // a marker: the application's value for this row
        constant,        // a constant of the statement, converted when it was prepared
        column_default,  // the column's DEFAULT (or NULL)
        generate,        // the identity generator
        source_column,   // a column of the row source (expressions, or the query)
    } kind = kind_t::column_default;
    int marker = 0;
    int position = 0;
    db2lite_owned_cell constant;
};

// A VALUES row, and the SQLite query that computes its non-constant expressions.
struct values_row {
    std::vector<producer> producers;  // one per table column
    db2lite_stmt source;
    std::vector<int> source_markers;
};

class insert_statement : public db2lite_statement {
  public:
    insert_statement(db2lite_session& session, std::shared_ptr<const db2lite_parsed> parsed,
                     db2lite_insert ast)
        : session_(session), parsed_(std::move(parsed)), ast_(std::move(ast)) {
        build();
    }

    int parameter_count() const override { return parsed_->marker_count; }

    std::optional<db2lite_type> parameter_type(int index) const override {
        for (const auto& row : rows_) {
            for (std::size_t c = 0; c < row.producers.size(); ++c) {
                const auto& p = row.producers[c];
                if (p.kind == producer::kind_t::parameter && p.marker == index) {
                    return table_.columns[c].type;
                }
            }
        }
        return std::nullopt;
    }

    db2lite_execution execute(db2lite_parameters& parameters, bool atomic) override {
        if (session_.catalog().version() != version_) {
            build();
        }
        db2lite_session::statement_scope scope(session_, true);
        session_.functions().begin_statement();
        identity_loaded_ = false;
        identity_used_ = false;
        db2lite_execution execution;
        db2lite_run_parameter_rows(parameters, atomic, execution, [&](std::size_t r) {
            return insert_parameter_row(parameters, r);
        });
        if (identity_used_) {
            session_.catalog().save_identity_next(table_, identity_colno_, identity_next_);
        }
        scope.commit();
        return execution;
    }

  private:
    // ---- preparation ------------------------------------------------------------------

    void build() {
        version_ = session_.catalog().version();
        table_ = db2lite_change_target(session_, ast_.table, "insertauth", "INSERT");
        identity_colno_ = -1;
        if (const auto* identity = table_.identity_column()) {
            identity_colno_ = identity->colno;
        }
        // The target columns: those listed, or all of them in order.
        std::vector<int> targets;
        if (ast_.columns.empty()) {
            for (const auto& c : table_.columns) {
                targets.push_back(c.colno);
            }
        } else {
            std::vector<bool> seen(table_.columns.size(), false);
            for (const auto& name : ast_.columns) {
                const int colno = table_.find_column(name);
                if (colno < 0) {
                    throw db2lite_msg::column_not_valid(name);
                }
                if (seen[static_cast<std::size_t>(colno)]) {
                    throw db2lite_msg::duplicate_name(name);
                }
                seen[static_cast<std::size_t>(colno)] = true;
                targets.push_back(colno);
            }
        }
        rows_.clear();
        query_ = db2lite_stmt();
        query_markers_.clear();
        if (!ast_.rows.empty()) {
            for (const auto& items : ast_.rows) {
                if (items.size() != targets.size()) {
                    throw db2lite_msg::value_count_mismatch();
                }
                rows_.push_back(build_values_row(targets, items));
            }
        } else {
            build_query(targets);
        }
        // One SQLite insert of every column; each row binds them all.
        std::string sql = "INSERT INTO " + db2lite_quoted(table_.storage) + " (";
        std::string values;
        for (std::size_t c = 0; c < table_.columns.size(); ++c) {
            if (c > 0) {
                sql += ", ";
                values += ", ";
            }
            sql += db2lite_quoted(table_.columns[c].name);
            values += "?" + std::to_string(c + 1);
        }
        sql += ") VALUES (" + values + ")";
        insert_ = db2lite_stmt(session_.db(), sql, true);
        scratch_.assign(table_.columns.size(), std::string());
        cells_.assign(table_.columns.size(), db2lite_cell());
        source_scratch_.assign(static_cast<std::size_t>(parsed_->marker_count), std::string());
    }

    // A producer for a column the statement does not name.
    producer unnamed_column(const db2lite_column_def& column) const {
        producer p;
        if (column.is_identity()) {
            p.kind = producer::kind_t::generate;
        } else if (column.default_kind == db2lite_default_kind::none && !column.nullable) {
            // DB2 refuses this when it compiles the statement.
            throw db2lite_msg::null_into_not_null(column.name);
        }
        return p;
    }

    values_row build_values_row(const std::vector<int>& targets,
                                const std::vector<db2lite_token_range>& items) {
        const auto& tokens = parsed_->tokens;
        values_row row;
        row.producers.resize(table_.columns.size());
        std::vector<bool> named(table_.columns.size(), false);
        std::vector<std::pair<int, db2lite_token_range>> expressions;  // colno, expression
        for (std::size_t k = 0; k < targets.size(); ++k) {
            const int colno = targets[k];
            const auto& column = table_.columns[static_cast<std::size_t>(colno)];
            named[static_cast<std::size_t>(colno)] = true;
            const db2lite_token_range item = items[k];
            producer& p = row.producers[static_cast<std::size_t>(colno)];
            const db2lite_token& first = tokens[item.begin];
            const std::size_t length = item.end - item.begin;
            if (length == 1 && first.is_word("DEFAULT")) {
                p = unnamed_column(column);
                continue;
            }
            if (column.identity.kind == db2lite_identity_kind::always) {
                throw db2lite_msg::generated_always(column.name);
            }
            if (length == 1 && first.kind == tk::parameter) {
                p.kind = producer::kind_t::parameter;
                p.marker = parsed_->marker_index[item.begin];
                continue;
            }
            db2lite_source_value constant;
            if (constant_value(item, constant)) {
                std::string scratch;
                db2lite_cell cell;
                db2lite_assign(table_, column, constant, scratch, cell);
                p.kind = producer::kind_t::constant;
                p.constant = db2lite_owned_cell(cell);
                continue;
            }
            p.kind = producer::kind_t::source_column;
            p.position = static_cast<int>(expressions.size());
            expressions.emplace_back(colno, item);
        }
        for (std::size_t c = 0; c < table_.columns.size(); ++c) {
            if (!named[c]) {
                row.producers[c] = unnamed_column(table_.columns[c]);
            }
        }
        if (!expressions.empty()) {
            db2lite_rewriter rewriter(session_, *parsed_);
            rewriter.append("SELECT ");
            for (std::size_t e = 0; e < expressions.size(); ++e) {
                if (e > 0) {
                    rewriter.append(", ");
                }
                rewriter.expression(expressions[e].second);
            }
            rewriter.verify_columns();
            db2lite_authorization::require_select(session_, rewriter.tables());
            row.source_markers = rewriter.markers();
            db2lite_guarded_prepare guard(session_.functions());
            row.source = db2lite_stmt(session_.db(), rewriter.text(), true);
        }
        return row;
    }

    // A constant of the statement: a string, a number (with its sign) or NULL.
    bool constant_value(db2lite_token_range item, db2lite_source_value& out) const {
        const auto& tokens = parsed_->tokens;
        const std::size_t length = item.end - item.begin;
        const db2lite_token& first = tokens[item.begin];
        if (length == 1 && first.is_word("NULL")) {
            out.kind = db2lite_source_value::kind_t::null;
            return true;
        }
        if (length == 1 && first.kind == tk::string) {
            out.kind = db2lite_source_value::kind_t::text;
            out.data = first.text.data();
            out.size = first.text.size();
            return true;
        }
        if (length == 1 && first.kind == tk::hex_string) {
            out.kind = db2lite_source_value::kind_t::binary;
            out.data = first.text.data();
            out.size = first.text.size();
            return true;
        }
        std::size_t at = item.begin;
        bool negative = false;
        if (length == 2 && (first.is_symbol("-") || first.is_symbol("+"))) {
            negative = first.is_symbol("-");
            ++at;
        } else if (length != 1) {
            return false;
        }
        const db2lite_token& number = tokens[at];
        if (number.kind == tk::integer || number.kind == tk::decimal) {
            number_text_ = (negative ? "-" : "") + number.text;
            out.kind = db2lite_source_value::kind_t::number_text;
            out.data = number_text_.data();
            out.size = number_text_.size();
            return true;
        }
        if (number.kind == tk::floating) {
            out.kind = db2lite_source_value::kind_t::real;
            out.real = std::strtod(number.text.c_str(), nullptr) * (negative ? -1 : 1);
            return true;
        }
        return false;
    }

    void build_query(const std::vector<int>& targets) {
        db2lite_rewriter rewriter(session_, *parsed_);
        rewriter.query(ast_.query, false);
        rewriter.verify_columns();
        db2lite_authorization::require_select(session_, rewriter.tables());
        rewriter.build_indexes_if_selective();
        query_markers_ = rewriter.markers();
        {
            db2lite_guarded_prepare guard(session_.functions());
            query_ = db2lite_stmt(session_.db(), rewriter.text(), true);
        }
        if (sqlite3_column_count(query_.get()) != static_cast<int>(targets.size())) {
            throw db2lite_msg::value_count_mismatch();
        }
        values_row row;
        row.producers.resize(table_.columns.size());
        std::vector<bool> named(table_.columns.size(), false);
        for (std::size_t k = 0; k < targets.size(); ++k) {
            const auto colno = static_cast<std::size_t>(targets[k]);
            if (table_.columns[colno].identity.kind == db2lite_identity_kind::always) {
                throw db2lite_msg::generated_always(table_.columns[colno].name);
            }
            named[colno] = true;
            row.producers[colno].kind = producer::kind_t::source_column;
            row.producers[colno].position = static_cast<int>(k);
        }
        for (std::size_t c = 0; c < table_.columns.size(); ++c) {
            if (!named[c]) {
                row.producers[c] = unnamed_column(table_.columns[c]);
            }
        }
        rows_.push_back(std::move(row));
    }

    // ---- execution --------------------------------------------------------------------

    std::int64_t insert_parameter_row(db2lite_parameters& parameters, std::size_t r) {
        std::int64_t inserted = 0;
        if (query_) {
            sqlite3_stmt* source = query_.get();
            db2lite_bind_markers(source, query_markers_, parameters, r, source_scratch_);
            while (true) {
                const int rc = sqlite3_step(source);
                if (rc == SQLITE_DONE) {
                    break;
                }
                if (rc != SQLITE_ROW) {
                    const db2lite_error error = session_.functions().take_error(session_.db(), rc);
                    sqlite3_reset(source);
                    throw error;
                }
                insert_row(rows_.front(), parameters, r, source);
                ++inserted;
            }
            sqlite3_reset(source);
            return inserted;
        }
        for (auto& row : rows_) {
            sqlite3_stmt* source = nullptr;
            if (row.source) {
                source = row.source.get();
                db2lite_bind_markers(source, row.source_markers, parameters, r, source_scratch_);
                const int rc = sqlite3_step(source);
                if (rc != SQLITE_ROW) {
                    const db2lite_error error = session_.functions().take_error(session_.db(), rc);
                    sqlite3_reset(source);
                    throw error;
                }
            }
            try {
                insert_row(row, parameters, r, source);
            } catch (...) {
                if (source != nullptr) {
                    sqlite3_reset(source);
                }
                throw;
            }
            if (source != nullptr) {
                sqlite3_reset(source);
            }
            ++inserted;
        }
        return inserted;
    }

    std::int64_t generate_identity() {
        const auto& column = table_.columns[static_cast<std::size_t>(identity_colno_)];
        if (!identity_loaded_) {
            identity_next_ = session_.catalog().identity_next(table_, identity_colno_);
            identity_loaded_ = true;
        }
        std::int64_t low = INT64_MIN;
        std::int64_t high = INT64_MAX;
        if (column.type.kind == db2lite_kind::smallint) {
            low = -32768;
            high = 32767;
        } else if (column.type.kind == db2lite_kind::integer) {
            low = INT32_MIN;
            high = INT32_MAX;
        }
        low = std::max(low, column.identity.minimum);
        high = std::min(high, column.identity.maximum);
        const std::int64_t step = column.identity.increment;
        std::int64_t value = identity_next_;
        if (value < low || value > high) {
            if (!column.identity.cycle) {
                throw db2lite_msg::identity_exhausted();
            }
            value = step > 0 ? low : high;
        }
        identity_used_ = true;
        const __int128 following = static_cast<__int128>(value) + step;
        identity_next_ = following > INT64_MAX   ? INT64_MAX
                         : following < INT64_MIN ? INT64_MIN
                                                 : static_cast<std::int64_t>(following);
        return value;
    }

    void column_default(std::size_t c, db2lite_cell& cell) {
        const auto& column = table_.columns[c];
        const auto& time = session_.functions().statement_time;
        std::string& scratch = scratch_[c];
        switch (column.default_kind) {
            case db2lite_default_kind::none:
                cell = db2lite_cell::of_null();
                return;
            case db2lite_default_kind::constant:
                cell = column.default_value.view();
                return;
            case db2lite_default_kind::current_date:
                db2lite_datetime::format_date(time, scratch);
                break;
            case db2lite_default_kind::current_time:
                db2lite_datetime::format_time(time, scratch);
                break;
            case db2lite_default_kind::current_timestamp:
                db2lite_datetime::format_timestamp(time, column.type.scale, scratch);
                break;
            case db2lite_default_kind::user: {
                db2lite_source_value user;
                user.kind = db2lite_source_value::kind_t::text;
                user.data = session_.user().data();
                user.size = session_.user().size();
                db2lite_assign(table_, column, user, scratch, cell);
                return;
            }
        }
        cell = db2lite_cell::of_text(scratch);
    }

    void insert_row(const values_row& row, db2lite_parameters& parameters, std::size_t r,
                    sqlite3_stmt* source) {
        sqlite3_stmt* insert = insert_.get();
        for (std::size_t c = 0; c < row.producers.size(); ++c) {
            const producer& p = row.producers[c];
            db2lite_cell& cell = cells_[c];
            const auto& column = table_.columns[c];
            switch (p.kind) {
                case producer::kind_t::parameter: {
                    db2lite_source_value value;
                    parameters.get(r, p.marker, value);
                    if (value.kind == db2lite_source_value::kind_t::default_keyword) {
                        if (column.is_identity()) {
                            cell = db2lite_cell::of_integer(generate_identity());
                        } else {
                            column_default(c, cell);
                        }
                    } else {
                        db2lite_assign(table_, column, value, scratch_[c], cell);
                    }
                    break;
                }
                case producer::kind_t::constant:
                    cell = p.constant.view();
                    break;
                case producer::kind_t::column_default:
                    column_default(c, cell);
                    break;
                case producer::kind_t::generate:
                    cell = db2lite_cell::of_integer(generate_identity());
                    break;
                case producer::kind_t::source_column: {
                    db2lite_source_value value;
                    db2lite_source_of_column(source, p.position, value);
                    db2lite_assign(table_, column, value, scratch_[c], cell);
                    break;
                }
            }
            db2lite_bind_cell(insert, static_cast<int>(c + 1), cell);
        }
        const int rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE) {
            throw db2lite_constraint_error(session_.db(), rc, table_);
        }
    }

    db2lite_session& session_;
    std::shared_ptr<const db2lite_parsed> parsed_;
    db2lite_insert ast_;
    std::int64_t version_ = 0;
    db2lite_table_def table_;
    std::vector<values_row> rows_;
    db2lite_stmt query_;
    std::vector<int> query_markers_;
    db2lite_stmt insert_;
    std::vector<std::string> scratch_;
    std::vector<db2lite_cell> cells_;
    std::vector<std::string> source_scratch_;
    mutable std::string number_text_;
    int identity_colno_ = -1;
    bool identity_loaded_ = false;
    bool identity_used_ = false;
    std::int64_t identity_next_ = 0;
};

}  // namespace

std::unique_ptr<db2lite_statement> db2lite_make_insert(db2lite_session& session,
                                                       std::shared_ptr<const db2lite_parsed> parsed,
                                                       db2lite_insert insert) {
    return std::make_unique<insert_statement>(session, std::move(parsed), std::move(insert));
}
