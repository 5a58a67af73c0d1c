#!/usr/bin/env bash
# Checks that every program and library the build looks up, and every command the project's scripts
# and tests run, comes from a Debian package that scripts/packages.txt installs, or from a package
# those depend on, or from the base system every Debian has; so nothing works here only because it
# was installed by hand. What it checks is found, not listed:
#   - every path CMake cached in BUILD_DIR (and in builds nested under it) for find_program,
#     find_library, pkg-config and package configuration lookups, and the lookups of our own CMake
#     files that found nothing;
#   - every command at the head of a command line in scripts/, tests/, .ci/ and the Makefile's recipes;
#   - every program the tests and tools start by name ({"name", ...} argument lists, "name -x ..."
#     command strings);
#   - every cached program inside the build folder that a package unpacked there holds (the 64 KiB
#     build's packer): it must carry the stamp its fetch script leaves (PACKAGE: name and version),
#     naming the package scripts/fetch-packer.sh fetches.
# Use: scripts/check-packages.sh [--packages FILE] [--source DIR] [--list] BUILD_DIR
#   --list also prints every item checked with its package.
set -uo pipefail
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
packages=""
show_list=0
while [ $# -gt 1 ]; do
    case "$1" in
    --packages) packages="$2" && shift ;;
    --source) source_dir="$(cd "$2" && pwd)" && shift ;;
    --list) show_list=1 ;;
    *) break ;;
    esac
    shift
done
[ $# -eq 1 ] || {
    echo "usage: scripts/check-packages.sh [--packages FILE] [--source DIR] [--list] BUILD_DIR" >&2
    exit 2
}
build_dir="$(cd "$1" && pwd)" || exit 2
packages="${packages:-$source_dir/scripts/packages.txt}"
list_name="scripts/packages.txt"
[ "$packages" -ef "$source_dir/scripts/packages.txt" ] || list_name="$packages"

# --- The packages a fresh machine gets: the list, the base system (Essential and required packages,
# and apt) and, transitively, whatever those depend on as installed here.
# Every package of every group ([name] lines start the groups), each once.
listed="$(sed 's/#.*//' "$packages" | tr -s ' \t' '\n\n' | grep -v -e '^$' -e '^\[.*\]$' | sort -u)"
allowed="$(
    dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Essential}\t${Priority}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
        awk -F'\t' -v listed="$listed" '
        function clean(name) { sub(/^[ \t]+/, "", name); sub(/[ \t(].*$/, "", name); sub(/:.*$/, "", name); return name }
        function visit(name) { if (!(name in seen)) { seen[name] = 1; queue[++tail] = name } }
        $1 ~ /^ii/ {
            installed[$2] = 1
            depends[$2] = depends[$2] ", " $6
            if ($3 == "yes" || $4 == "required") base[$2] = 1
            n = split($5, provided, ",")
            for (i = 1; i <= n; ++i) { p = clean(provided[i]); if (p != "") providers[p] = providers[p] " " $2 }
        }
        END {
            n = split(listed, names, "\n")
            for (i = 1; i <= n; ++i) {
                if (names[i] in installed) visit(names[i])
                else print "MISSING " names[i]
            }
            for (p in base) visit(p)
            if ("apt" in installed) visit("apt")
            for (head = 1; head <= tail; ++head) {
                m = split(depends[queue[head]], alternatives, /[,|]/)
                for (j = 1; j <= m; ++j) {
                    d = clean(alternatives[j])
                    if (d == "") continue
                    if (d in installed) visit(d)
                    k = split(providers[d], by, " ")
                    for (q = 1; q <= k; ++q) visit(by[q])
                }
            }
            for (p in seen) print p
        }'
)"
declare -A allow=()
failures=0
while read -r package; do
    case "$package" in
    "MISSING "*)
        echo "FAIL: ${package#MISSING } (in $list_name) is not installed here: run make deps"
        failures=$((failures + 1))
        ;;
    ?*) allow["$package"]=1 ;;
    esac
done <<<"$allowed"

# --- What the project uses. Each item: what (a name), where it was found, and the path to check
# (empty when nothing was found).
items=()
add_item() { items+=("$1"$'\t'"$2"$'\t'"$3"); }

inside_project() {
    case "$1" in
    "$source_dir"/* | "$build_dir"/*) return 0 ;;
    esac
    return 1
}

# The names our own CMake files look up: a lookup of these that found nothing is a missing package.
own_lookups=" $(find "$source_dir" -path "$source_dir/build*" -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -print |
    xargs -r grep -hoE 'find_(program|library|file|path)\([[:space:]]*[A-Za-z0-9_]+' | sed -E 's/.*\([[:space:]]*//' | sort -u | tr '\n' ' ') "

# The project's own programs (what add_executable makes), which are no package's.
own_programs=" $(find "$source_dir" -path "$source_dir/build*" -prune -o -name CMakeLists.txt -print |
    xargs -r grep -hoE 'add_executable\([[:space:]]*[A-Za-z0-9_.+-]+' | sed -E 's/.*\([[:space:]]*//' | sort -u | tr '\n' ' ') "

unpacked=()
# CMake caches: programs, libraries, compilers and tools (FILEPATH), package configuration folders
# (PATH entries named <Package>_DIR), and the cmake and ctest that run the build and the tests.
while IFS= read -r cache; do
    where="${cache#"$build_dir"/}"
    while IFS=$'\t' read -r name type value; do
        case "$value" in
        *-NOTFOUND | "")
            if [[ "$own_lookups" == *" $name "* ]]; then
                add_item "$name" "a lookup of our CMake files, $where" ""
            fi
            continue
            ;;
        /*) ;;
        *) continue ;;
        esac
        if inside_project "$value"; then
            [ "$type" = FILEPATH ] && [[ "$value" == */packer/root/* ]] &&
                unpacked+=("$name"$'\t'"$where"$'\t'"$value")
            continue
        fi
        case "$type" in
        FILEPATH) ;;
        PATH) # a package's configuration folder (include folders are checked through their libraries)
            [[ "$name" == *_DIR ]] && compgen -G "$value/*[Cc]onfig.cmake" >/dev/null || continue
            ;;
        INTERNAL) [[ "$name" == CMAKE_COMMAND || "$name" == CMAKE_CTEST_COMMAND ]] || continue ;;
        *) continue ;;
        esac
        add_item "$name" "$where" "$value"
    done < <(sed -nE 's/^([A-Za-z0-9_.+-]+):(FILEPATH|PATH|INTERNAL)=(.*)$/\1\t\2\t\3/p' "$cache")
done < <(find "$build_dir" -name CMakeFiles -prune -o -name CMakeCache.txt -print)

# Programs the tests run straight from CTest (add_test commands that are not the project's own).
while IFS= read -r testfile; do
    while IFS= read -r command; do
        inside_project "$command" && continue
        case "$command" in
        /*) add_item "$command" "${testfile#"$build_dir"/}" "$command" ;;
        *) add_item "$command" "${testfile#"$build_dir"/}" "$(type -P "$command")" ;;
        esac
    done < <(sed -nE 's/^add_test\(\[=\[[^]]*\]=\] "([^"]+)".*/\1/p' "$testfile")
done < <(find "$build_dir" -name CMakeFiles -prune -o -name CTestTestfile.cmake -print)

# Shell: the word at the head of every command (after |, ;, &&, ||, (, $( and the like), leaving out
# strings, comments, assignments, redirections, builtins and keywords, the file's own functions, and
# paths and the project's own programs. Makefile recipes are read the same way.
shell_commands() { # file [make]
    awk -v make="${2:-}" -v sq="'" '
    BEGIN {
        # Words that run the command after them; they are reported too, and the word after them is read.
        split("env sudo nohup time timeout exec command ! then do else elif if while until", w, " ")
        for (i in w) prefix[w[i]] = 1
        level = 1; context[1] = "command"; parens[1] = 0; buffer[1] = "" # strings and $( ) may go on over lines
    }
    function emit(segment,   n, w, i, word) {
        n = split(segment, w, /[ \t]+/)
        for (i = 1; i <= n; ++i) {
            word = w[i]
            if (word == "") continue
            if (word ~ /^[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])?\+?=/) continue # an assignment
            if (word ~ /^[0-9]*[<>]/) { if (word ~ /^[0-9]*[<>]+&?$/) ++i; continue } # a redirection
            if (word ~ /^\$[A-Za-z_][A-Za-z0-9_]*$/) continue           # a variable, as in $sudo apt-get
            if (word == "command" && w[i + 1] ~ /^-[vV]$/) return        # a probe, not a use
            if (word ~ /^[A-Za-z_][A-Za-z0-9_.+-]*$/) print word "\t" FILENAME ":" line
            if (!(word in prefix)) return
            if (word == "timeout" && w[i + 1] ~ /^[0-9]/) ++i
            while (w[i + 1] ~ /^-/) i += w[i + 1] ~ /^-[ugCks]$/ ? 2 : 1 # the options of a prefix
        }
    }
    # Skips from text[i] (an opening bracket) to its closing one; returns the index of the closing.
    function skip_to_close(text, i, opening, closing,   depth, c) {
        depth = 0
        for (; i <= length(text); ++i) {
            c = substr(text, i, 1)
            if (c == opening) ++depth
            else if (c == closing && --depth == 0) return i
        }
        return length(text)
    }
    function emit_all(buffer,   n, s, segments) {
        n = split(buffer, segments, "|")
        for (s = 1; s <= n; ++s) emit(segments[s])
    }
    {
        text = $0; line = FNR
        while (text ~ /\\$/ && (getline next_line) > 0) text = substr(text, 1, length(text) - 1) " " next_line
        if (make != "") {
            if (text ~ /^[A-Za-z0-9_. ]+[:?+]?=/) {                      # a variable: only $(shell ...)
                if (match(text, /\$\(shell [^)]*\)/)) text = substr(text, RSTART + 8, RLENGTH - 9); else next
            } else if (text ~ /^\t/) {
                sub(/^\t[@+-]*/, "", text); gsub(/\$\$/, "$", text); gsub(/\$\([A-Za-z_]+\)/, "x", text)
            } else next
            level = 1; parens[1] = 0; buffer[1] = ""
        }
        # Each command level (the line, and every $( ) in it) gathers its words in its own buffer;
        # strings and comments go; ${ } and $(( )) become a variable word; the separators of
        # commands become one mark, |. A $( ) inside double quotes still holds commands.
        heredoc = ""
        for (i = 1; i <= length(text); ++i) {
            c = substr(text, i, 1); c2 = substr(text, i, 2); c3 = substr(text, i, 3)
            if (context[level] == "single") { if (c == sq) --level; continue }
            if (c == "\\") { ++i; if (context[level] == "command") buffer[level] = buffer[level] "x"; continue }
            if (c3 == "$((" || c2 == "${") {
                i = skip_to_close(text, i + 1, substr(text, i + 1, 1), c2 == "${" ? "}" : ")")
                if (context[level] == "command") buffer[level] = buffer[level] "$v"
                continue
            }
            if (c2 == "$(") { ++i; context[++level] = "command"; parens[level] = 0; buffer[level] = ""; continue }
            if (context[level] == "double") { if (c == "\"") --level; continue }
            if (c == sq || c == "\"") {                                  # a string: one word, no command
                buffer[level] = buffer[level] "%"; context[++level] = c == sq ? "single" : "double"; continue
            }
            if (c == "#" && (i == 1 || substr(text, i - 1, 1) ~ /[ \t;|&(]/)) break
            if (c2 == "((") { i = skip_to_close(text, i, "(", ")"); continue }
            if (c3 != "<<<" && c2 == "<<" && match(substr(text, i + 2), /^-?[ \t]*["\047]?[A-Za-z0-9_]+/)) {
                heredoc = substr(text, i + 2, RLENGTH); gsub(/[^A-Za-z0-9_]/, "", heredoc)
            }
            if (c == "(") { ++parens[level]; buffer[level] = buffer[level] "|"; continue }
            if (c == ")") {
                if (parens[level] > 0) { --parens[level]; buffer[level] = buffer[level] "|"; continue }
                if (level > 1) {                                          # the end of a $( )
                    emit_all(buffer[level]); --level
                    for (j = level; context[j] != "command"; --j) {}
                    buffer[j] = buffer[j] "$v"
                    continue
                }
                buffer[level] = ""; continue                              # the end of a case pattern
            }
            if (c ~ /[;|&`{}]/) { buffer[level] = buffer[level] "|"; continue }
            buffer[level] = buffer[level] c
        }
        # A line ends a command, unless a string or a $( ) goes on over it.
        if (context[level] == "command") { buffer[level] = buffer[level] "|" }
        if (level == 1) { emit_all(buffer[1]); buffer[1] = "" }
        if (heredoc != "") {
            while ((getline body) > 0) { sub(/^\t+/, "", body); if (body == heredoc) break }
        }
    }' "$1"
}
# Where a command name leads on PATH (empty when nowhere), asked once a name.
declare -A found_at=()
locate() {
    [ -n "${found_at[$1]+set}" ] || found_at["$1"]="$(type -P "$1")"
    path="${found_at[$1]}"
}
declare -A shell_word=()
for word in $(compgen -b) $(compgen -k); do shell_word["$word"]=1; done
add_shell_commands() { # file [make]
    local word where functions
    # The file's own functions are no programs.
    functions=" $(sed -nE 's/^[[:space:]]*(function[[:space:]]+)?([A-Za-z_][A-Za-z0-9_-]*)[[:space:]]*\(\).*/\2/p' "$1" | tr '\n' ' ') "
    while IFS=$'\t' read -r word where; do
        [ -n "${shell_word[$word]:-}" ] && continue
        [[ "$own_programs$functions" == *" $word "* ]] && continue
        locate "$word"
        add_item "$word" "${where#"$source_dir"/}" "$path"
    done < <(shell_commands "$@")
}
scripts=()
while IFS= read -r file; do scripts+=("$file"); done < <(
    find "$source_dir/scripts" "$source_dir/tests" "$source_dir/.ci" -type f \( -name '*.sh' -o -name run \) 2>/dev/null
    find "$source_dir" -path "$source_dir/build*" -prune -o -type f -name '*.sh' -not -path "$source_dir/scripts/*" \
        -not -path "$source_dir/tests/*" -print
)
for file in "${scripts[@]}"; do add_shell_commands "$file"; done
[ -f "$source_dir/Makefile" ] && add_shell_commands "$source_dir/Makefile" make

# Programs that the C++ tests and tools start by name: the first word of an argument list, or of a
# command line in a string ("ffprobe -v error ...").
declare -A spawned=()
while IFS=: read -r file line word; do
    [[ "$word" =~ \"([^\" ]+) ]] && word="${BASH_REMATCH[1]}"
    [ -n "${spawned[$word]:-}" ] && continue
    [[ "$own_programs" == *" $word "* ]] && continue
    locate "$word"
    [ -n "$path" ] || continue # a word of a table, not a program
    spawned["$word"]=1
    add_item "$word" "${file#"$source_dir"/}:$line" "$path"
done < <(grep -rnoE '\{ *"[A-Za-z][A-Za-z0-9_.+-]*" *,|"[A-Za-z][A-Za-z0-9_.+-]* -[A-Za-z]' --include=*.cpp --include=*.h "$source_dir/tests" \
    "$source_dir/tools" 2>/dev/null)

# --- Which package each path comes from: the path itself, then each link it leads through, each
# also in its other spelling across the merged /usr (dpkg knows /bin/sh, not /usr/bin/sh).
declare -A candidates_of=()
spellings() { # path: the path's spellings into candidates_of[path], one a line
    [ -n "${candidates_of[$1]+set}" ] && return
    local path="$1" hops=0 next out=""
    while :; do
        out+="$path"$'\n'
        case "$path" in
        /usr/bin/* | /usr/sbin/* | /usr/lib/* | /usr/lib64/*) out+="${path#/usr}"$'\n' ;;
        /bin/* | /sbin/* | /lib/* | /lib64/*) out+="/usr$path"$'\n' ;;
        esac
        [ -L "$path" ] && [ $hops -lt 10 ] || break
        next="$(readlink "$path")"
        case "$next" in /*) ;; *) next="${path%/*}/$next" ;; esac
        path="$(realpath -ms "$next")"
        hops=$((hops + 1))
    done
    [ $hops -eq 0 ] || out+="$(realpath -e "$1" 2>/dev/null)"
    candidates_of["$1"]="$out"
}
declare -A owner=()
paths=()
for item in "${items[@]}"; do
    IFS=$'\t' read -r _ _ path <<<"$item"
    [ -n "$path" ] || continue
    spellings "$path"
    while IFS= read -r c; do [ -n "$c" ] && paths+=("$c"); done <<<"${candidates_of[$path]}"
done
if [ ${#paths[@]} -gt 0 ]; then
    while IFS= read -r found; do
        [[ "$found" == diversion* ]] && continue
        names="${found%%: *}" owners=""
        for name in ${names//,/ }; do owners="$owners ${name%%:*}"; done
        owner["${found#*: }"]="${owners# }"
    done < <(printf '%s\n' "${paths[@]}" | sort -u | xargs -d '\n' dpkg-query -S 2>/dev/null)
fi

declare -A reported=()
checked=0
for item in "${items[@]}"; do
    IFS=$'\t' read -r what where path <<<"$item"
    key="$what|$path"
    [ -n "${reported[$key]:-}" ] && continue
    reported["$key"]=1
    checked=$((checked + 1))
    if [ -z "$path" ]; then
        echo "FAIL: $what ($where) found nothing here: add the Debian package that provides it to $list_name"
        failures=$((failures + 1))
        continue
    fi
    packages_of=""
    while IFS= read -r c; do
        if [ -n "$c" ] && [ -n "${owner[$c]:-}" ]; then
            packages_of="${owner[$c]}"
            break
        fi
    done <<<"${candidates_of[$path]}"
    if [ -z "$packages_of" ]; then
        echo "FAIL: $what ($where) is $path, which belongs to no Debian package: a fresh machine does not have it;" \
            "use a program from a package and add that package to $list_name"
        failures=$((failures + 1))
        continue
    fi
    ok=0
    for p in $packages_of; do [ -n "${allow[$p]:-}" ] && ok=1; done
    [ $show_list -eq 1 ] && printf '%-40s %-45s %s  (%s)\n' "$what" "$path" "$packages_of" "$where"
    if [ $ok -eq 0 ]; then
        echo "FAIL: $what ($where) is $path from package $packages_of, which $list_name does not install" \
            "(nor anything it installs depends on): add ${packages_of%% *} to $list_name"
        failures=$((failures + 1))
    fi
done

# Programs of packages unpacked into the build folder: the package the fetch script names, as its
# stamp beside them says.
fetched="$(sed -nE 's/^package=(.*)$/\1/p' "$source_dir/scripts/fetch-packer.sh" 2>/dev/null)"
for item in "${unpacked[@]}"; do
    IFS=$'\t' read -r what where path <<<"$item"
    checked=$((checked + 1))
    stamp="${path%%/packer/root/*}/packer/root/PACKAGE"
    said="$(cat "$stamp" 2>/dev/null)"
    if [ -z "$fetched" ] || [[ "$said" != "$fetched "?* ]]; then
        echo "FAIL: $what ($where) is $path, which is no package scripts/fetch-packer.sh unpacked (${fetched:-none}):" \
            "its stamp $stamp says '$said'"
        failures=$((failures + 1))
        continue
    fi
    [ $show_list -eq 1 ] && printf '%-40s %-45s %s  (%s)\n' "$what" "$path" \
        "$said, unpacked by scripts/fetch-packer.sh" "$where"
done

if [ $failures -gt 0 ]; then
    echo "$failures of the $checked programs, libraries and commands checked do not come from $list_name"
    exit 1
fi
echo "all $checked programs, libraries and commands the build, the scripts and the tests use come from" \
    "$list_name (${#allow[@]} packages with their dependencies and the base system)"
