/*
 * Renders a message or a single value as indented text, one line per scalar or container head.
 * Values call back into a Printer, whose callbacks format a kind and its content and hand that to
 * Value, which adds the label and writes through Line. Opening a container pushes a frame and
 * raises the indent until its end callback, and the top frame decides whether a child is labelled
 * by name or by index. A member's name waits in m_name between visit_member_name and the value
 * that follows it.
 */
#include <wynrpc/Rv_printer.h>

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_binary.h>
#include <wynrpc/Rv_date.h>
#include <wynrpc/Rv_file.h>
#include <wynrpc/Rv_header.h>
#include <wynrpc/Rv_message.h>
#include <wynrpc/Rv_struct.h>
#include <wynrpc/Rv_visitor.h>

#include <charconv>
#include <cstdint>
#include <vector>

namespace wynrpc {

namespace {

// Escapes quotes, backslashes and control bytes so that the text stays on one line: a newline
// becomes \n and byte 0x1B becomes \x1b. Bytes from 0x80 up pass through unchanged, which leaves
// UTF-8 intact.
std::string Quoted(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, a byte from 0x80 up is negative and would pass the < 0x20 test
        // below as a control byte.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\x";
                    out += HEX[byte >> 4];
                    out += HEX[byte & 0x0F];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += HEX[b >> 4];
        out += HEX[b & 0x0F];
    }
    return out;
}

class Printer final : public Rv_visitor {
public:
    void PrintMessage(const Message& message) {
        Line(Head(message));
        Body(message);
    }

    // Moves the text out, so this has to be the last call on the printer.
    std::string Take() { return std::move(m_out); }

    bool visit_int8(std::int8_t v) override { return Value("int8 " + std::to_string(v)); }
    bool visit_uint8(std::uint8_t v) override { return Value("uint8 " + std::to_string(v)); }
    bool visit_int16(std::int16_t v) override { return Value("int16 " + std::to_string(v)); }
    bool visit_uint16(std::uint16_t v) override { return Value("uint16 " + std::to_string(v)); }
    bool visit_int32(std::int32_t v) override { return Value("int32 " + std::to_string(v)); }
    bool visit_uint32(std::uint32_t v) override { return Value("uint32 " + std::to_string(v)); }
    bool visit_int64(std::int64_t v) override { return Value("int64 " + std::to_string(v)); }
    bool visit_uint64(std::uint64_t v) override { return Value("uint64 " + std::to_string(v)); }
    bool visit_double(double v) override {
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, at most 24 characters, so it fits. It adds no terminator, hence the end taken
        // from result.ptr.
        char text[32];
        const auto result = std::to_chars(text, text + sizeof text, v);
        return Value("double " + std::string(text, result.ptr));
    }
    bool visit_bool(bool v) override { return Value(v ? "bool true" : "bool false"); }
    bool visit_string(const std::string& v) override { return Value("string " + Quoted(v)); }
    bool visit_binary(const Rv_binary& v) override {
        return Value("binary (" + std::to_string(v.get_size()) + ") " + Hex(v.get_value()));
    }
    bool visit_date(const Rv_date& v) override { return Value("date " + std::to_string(v.get_value())); }
    bool visit_file(const Rv_file& v) override {
        return Value("file " + Quoted(v.get_name()) + " (" + std::to_string(v.get_contents().size()) + ") " +
                     Hex(v.get_contents()));
    }
    bool visit_header(const Rv_header& v) override {
        return Value("header seq " + std::to_string(v.get_seq_no()) +
                     (v.get_discard_eligible() ? " discard-eligible" : ""));
    }
    // The head after the label, the fault and the groups indented under it.
    bool visit_message(const Rv_message& v) override {
        // Value rather than Line, so that a message inside an array uses up its index.
        Value(Head(v.get_message()));
        ++m_indent;
        Body(v.get_message());
        --m_indent;
        return true;
    }

    bool begin_array(const Rv_array&, int count) override {
        return Open("array (" + std::to_string(count) + ")", true);
    }
    bool end_array(const Rv_array&) override { return Close(); }

    bool begin_struct(const Rv_struct& s) override {
        const char* kind = s.get_value_type() == RVV_PRENAMED_STRUCT ? "prenamed struct (" : "struct (";
        return Open(kind + std::to_string(s.get_member_count()) + ")", false);
    }
    bool visit_member_name(const Rv_struct&, int, std::string_view name) override {
        // A nested struct may overwrite this, as Label has read the name by the time the nested
        // one opens.
        m_name = name;
        return true;
    }
    bool end_struct(const Rv_struct&) override { return Close(); }

private:
    struct Frame {
        bool array;
        int next;
    };

    static std::string Head(const Message& message) {
        return "message " + Quoted(message.get_request_name()) + " type " + std::to_string(message.get_msg_type()) +
               " seq " + std::to_string(message.get_header().get_seq_no()) +
               (message.get_header().get_discard_eligible() ? " discard-eligible" : "");
    }

    void Body(const Message& message) {
        const std::int32_t type = message.get_msg_type();
        // A type that is neither request nor response gets the line even without a fault, as fault
        // 0 "".
        if ((type != MSG_TYPE_REQUEST && type != MSG_TYPE_RESPONSE) || message.get_fault_code() != 0 ||
            !message.get_fault_string().empty()) {
            Line("fault " + std::to_string(message.get_fault_code()) + " " + Quoted(message.get_fault_string()));
        }
        message.for_each_group([this](std::int32_t group, const Rv_struct& members) {
            // Line, not Value: a label here would come from the frame around the message and, in
            // an array, use up an index.
            Line("group " + std::to_string(group));
            // The members are walked here rather than through the struct's accept, which would add
            // a struct line under the group. The frame makes Label use their names.
            m_frames.push_back({false, 0});
            ++m_indent;
            for (int i = 0; i < members.get_member_count(); ++i) {
                m_name = members.get_member_name(i);
                members.get_member_value(i).accept(*this);
            }
            --m_indent;
            m_frames.pop_back();
        });
    }

    // "name: " in a struct, "[i]: " in an array, nothing at the top.
    std::string Label() {
        if (m_frames.empty()) return "";
        Frame& frame = m_frames.back();
        // Each call advances the index, so Label must run exactly once per element; the first gets
        // [0].
        if (frame.array) return "[" + std::to_string(frame.next++) + "]: ";
        return m_name + ": ";
    }

    void Line(const std::string& text) {
        m_out += std::string(2 * static_cast<std::size_t>(m_indent), ' ') + text + "\n";
    }

    bool Value(const std::string& text) {
        Line(Label() + text);
        return true;
    }

    bool Open(const std::string& text, bool array) {
        // Before the push, so that the container's own line is labelled by its parent's frame.
        Value(text);
        m_frames.push_back({array, 0});
        ++m_indent;
        return true;
    }

    bool Close() {
        m_frames.pop_back();
        --m_indent;
        return true;
    }

    std::string m_out;
    std::string m_name;
    std::vector<Frame> m_frames;
    // Kept apart from the size of m_frames, since a nested message indents its groups without a
    // frame of its own.
    int m_indent = 0;
};

}  // namespace

std::string ToText(const Message& message) {
    Printer printer;
    printer.PrintMessage(message);
    return printer.Take();
}

std::string ToText(const Rv_value& value) {
    Printer printer;
    value.accept(printer);
    return printer.Take();
}

}  // namespace wynrpc
