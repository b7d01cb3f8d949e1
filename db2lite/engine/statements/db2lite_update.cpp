// UPDATE.
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_session.h"
#include "engine/sql/db2lite_rewriter.h"
#include "engine/statements/db2lite_constraint.h"
#include "engine/statements/db2lite_data_change.h"
#include "engine/statements/db2lite_statement_factory.h"
#include "engine/values/db2lite_hex.h"

namespace {

using tk = db2lite_token_kind;

// The SQL text of a column's default, for SET c = DEFAULT.
std::string default_sql(const db2lite_column_def& column, const std::string& user) {
    auto quoted = [](std::string_view text) {
        std::string out;
        db2lite_append_string_constant(text, out);
        return out;
    };
    switch (column.default_kind) {
        case db2lite_default_kind::none:
            return "NULL";
        case db2lite_default_kind::current_date:
            return "db2lite_current('D')";
        case db2lite_default_kind::current_time:
            return "db2lite_current('T')";
        case db2lite_default_kind::current_timestamp:
            return "db2lite_current('S')";
        case db2lite_default_kind::user:
            return quoted(user);
        case db2lite_default_kind::constant:
            break;
    }
    const db2lite_owned_cell& v = column.default_value;
    switch (v.type) {
        case db2lite_cell::type_t::integer:
            return std::to_string(v.integer);
        case db2lite_cell::type_t::real: {
            char buffer[40];
            const auto r = std::to_chars(buffer, buffer + sizeof buffer, v.real);
            return std::string(buffer, r.ptr);
        }
        case db2lite_cell::type_t::text:
            return quoted(v.bytes);
        case db2lite_cell::type_t::blob: {
            std::string out = "X'";
            db2lite_hex::append(v.bytes, out);
            return out + "'";
        }
        case db2lite_cell::type_t::null:
            break;
    }
    return "NULL";
}

// A searched UPDATE: SQLite runs it, every new value passing through db2lite_assign so that
// DB2's assignment rules apply to it.
class update_statement : public db2lite_statement {
  public:
    update_statement(db2lite_session& session, std::shared_ptr<const db2lite_parsed> parsed,
                     db2lite_update ast)
        : session_(session), parsed_(std::move(parsed)), ast_(std::move(ast)) {
        build();
    }

    int parameter_count() const override { return parsed_->marker_count; }

    std::optional<db2lite_type> parameter_type(int index) const override {
        for (std::size_t k = 0; k < ast_.assignments.size(); ++k) {
            const auto range = ast_.assignments[k].second;
            if (range.end - range.begin == 1 && parsed_->marker_index[range.begin] == index) {
                return table_.columns[static_cast<std::size_t>(target_colnos_[k])].type;
            }
        }
        return std::nullopt;
    }

    db2lite_execution execute(db2lite_parameters& parameters, bool atomic) override {
        if (session_.catalog().version() != version_) {
            build();
        }
        db2lite_session::statement_scope scope(session_, true);
        auto& functions = session_.functions();
        functions.begin_statement();
        functions.assign_targets.clear();
        for (const int colno : target_colnos_) {
            functions.assign_targets.push_back(
                {&table_, &table_.columns[static_cast<std::size_t>(colno)]});
        }
        db2lite_execution execution;
        db2lite_run_parameter_rows(parameters, atomic, execution, [&](std::size_t r) {
            return searched_.run(session_.db(), parameters, r, [&](int rc) {
                // A value db2lite_assign refused, or a key or NOT NULL the table holds.
                return functions.pending_error
                           ? functions.take_error(session_.db(), rc)
                           : db2lite_constraint_error(session_.db(), rc, table_);
            });
        });
        scope.commit();
        execution.no_data = execution.row_count == 0 && execution.row_errors.empty();
        return execution;
    }

  private:
    void build() {
        version_ = session_.catalog().version();
        table_ = db2lite_change_target(session_, ast_.table, "updateauth", "UPDATE");
        const auto& tokens = parsed_->tokens;
        db2lite_rewriter rewriter(session_, *parsed_);
        rewriter.append("UPDATE");
        rewriter.target(table_, ast_.correlation);
        rewriter.append(" SET ");
        target_colnos_.clear();
        for (std::size_t k = 0; k < ast_.assignments.size(); ++k) {
            const auto& [name, range] = ast_.assignments[k];
            const int colno = table_.find_column(name);
            if (colno < 0) {
                throw db2lite_msg::column_not_valid(name);
            }
            for (const int seen : target_colnos_) {
                if (seen == colno) {
                    throw db2lite_msg::duplicate_name(name);
                }
            }
            target_colnos_.push_back(colno);
            const auto& column = table_.columns[static_cast<std::size_t>(colno)];
            const bool is_default =
                range.end - range.begin == 1 && tokens[range.begin].is_word("DEFAULT");
            if (column.identity.kind == db2lite_identity_kind::always) {
                if (is_default) {
                    throw db2lite_msg::not_supported("SET of a GENERATED ALWAYS column to DEFAULT");
                }
                throw db2lite_msg::generated_always(column.name);
            }
            if (k > 0) {
                rewriter.append(", ");
            }
            rewriter.append(db2lite_quoted(column.name));
            rewriter.append(" = db2lite_assign(");
            if (is_default) {
                rewriter.append(default_sql(column, session_.user()));
            } else {
                rewriter.expression(range);
            }
            const bool host =
                range.end - range.begin == 1 && tokens[range.begin].kind == tk::parameter;
            rewriter.append(", " + std::to_string(k) + (host ? ", 1)" : ", 0)"));
        }
        searched_.prepare(session_, parsed_->marker_count, rewriter, ast_.where, table_);
    }

    db2lite_session& session_;
    std::shared_ptr<const db2lite_parsed> parsed_;
    db2lite_update ast_;
    std::int64_t version_ = 0;
    db2lite_table_def table_;
    std::vector<int> target_colnos_;
    db2lite_searched_change searched_;
};

}  // namespace

std::unique_ptr<db2lite_statement> db2lite_make_update(db2lite_session& session,
                                                       std::shared_ptr<const db2lite_parsed> parsed,
                                                       db2lite_update update) {
    return std::make_unique<update_statement>(session, std::move(parsed), std::move(update));
}
