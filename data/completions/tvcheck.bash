# bash completion for tvcheck: the commands, their options, the sources of
# --source, the services of login and logout, and for "watch remove" the titles on the watch list, which come
# from "tvcheck watch list --json" and never from the file itself.
# Installed as share/bash-completion/completions/tvcheck, where
# bash-completion loads it on first use.

# The titles on the watch list, one a line. Each line of the listing is one
# JSON object whose strings escape '"', '\' and control characters; a title
# holding a control character is left out, as no line could offer it whole.
_tvcheck_titles()
{
    local line rest title chunk
    while IFS= read -r line; do
        rest=${line#*\"title\":\"}
        [[ $rest == "$line" ]] && continue
        title=
        while :; do
            chunk=${rest%%[\"\\]*}
            title+=$chunk
            rest=${rest:${#chunk}}
            case $rest in
                \\[\"\\/]*) title+=${rest:1:1} rest=${rest:2} ;;
                \"*) printf '%s\n' "$title" && break ;;
                *) break ;;
            esac
        done
    done < <(command tvcheck watch list --json 2>/dev/null)
}

# What a word typed so far stands for, when it holds quotes or backslashes
# ("One\ P", 'One P'); nothing in it is expanded.
_tvcheck_dequote()
{
    local word=$1 out= c quote=
    while [[ $word ]]; do
        c=${word:0:1} word=${word:1}
        if [[ $quote == "'" ]]; then
            [[ $c == "'" ]] && quote= || out+=$c
        elif [[ $c == \\ ]]; then
            out+=${word:0:1} word=${word:1}
        elif [[ $quote == '"' ]]; then
            [[ $c == '"' ]] && quote= || out+=$c
        elif [[ $c == [\'\"] ]]; then
            quote=$c
        else
            out+=$c
        fi
    done
    printf '%s' "$out"
}

_tvcheck()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --source)
            COMPREPLY=($(compgen -W 'search bangumi tmdb' -- "$cur"))
            return
            ;;
        --interval)
            return # a number of seconds
            ;;
        --bangumi)
            return # a Bangumi user name
            ;;
    esac
    $split && return

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W 'check watch tray login logout --help --version' -- "$cur"))
        return
    fi
    local command=${words[1]} first=2
    if [[ $command == watch ]]; then
        if ((cword == 2)); then
            COMPREPLY=($(compgen -W 'add remove list run calendar pin unpin seen import' -- "$cur"))
            return
        fi
        command+=" ${words[2]}" first=3
    fi

    local options
    case $command in
        check) options='--json --interval --source' ;;
        'watch list') options='--json --unseen' ;;
        'watch run') options='--notify --json --interval' ;;
        'watch import') options='--bangumi' ;;
        'watch add' | 'watch remove' | 'watch calendar' | 'watch pin' | 'watch unpin' | 'watch seen' | tray | login | logout)
            options= ;;
        *) return ;;
    esac

    # Options come before the titles; "--" ends them.
    local i titles_begun=
    for ((i = first; i < cword; i++)); do
        case ${words[i]} in
            --) titles_begun=1 ;;
            --interval | --source | --bangumi) ((i++)) ;;
            -?*) ;;
            *) titles_begun=1 ;;
        esac
    done
    if [[ ! $titles_begun && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return
    fi

    if [[ ($command == login || $command == logout) && $cword == 2 &&
        $cur != -* ]]; then
        COMPREPLY=($(compgen -W 'tmdb bangumi' -- "$cur"))
        return
    fi
    if [[ $command == 'watch remove' || $command == 'watch unpin' ||
        $command == 'watch seen' ]]; then
        local typed title
        typed=$(_tvcheck_dequote "$cur")
        while IFS= read -r title; do
            [[ $title == "$typed"* ]] &&
                COMPREPLY+=("$(printf '%q' "$title")")
        done < <(_tvcheck_titles)
    fi
} &&
    complete -F _tvcheck tvcheck
