# fish completion for tvcheck: the commands, their options, the sources of
# --source, the services of login and logout, and for "watch remove" the titles on the watch list, which come
# from "tvcheck watch list --json" and never from the file itself.
# Installed as share/fish/vendor_completions.d/tvcheck.fish.

# The command the line has reached: "", "check", "watch", "watch add", …
function __tvcheck_command
    set -l words (commandline -opc)
    switch "$words[2]"
        case check tray login logout
            echo $words[2]
        case watch
            if set -q words[3]
                echo "watch $words[3]"
            else
                echo watch
            end
    end
end

function __tvcheck_is
    set -l command (__tvcheck_command)
    test "$command" = "$argv[1]"
end

# Whether the line has reached one of the given commands and may still take
# an option there: options come before the titles, and "--" ends them.
function __tvcheck_option_of
    set -l command (__tvcheck_command)
    contains -- "$command" $argv; or return 1
    set -l words (commandline -opc)
    set -l first (math 2 + (count (string split ' ' -- $command)))
    set -l previous
    for word in $words[$first..-1]
        if test "$word" = --
            return 1
        else if not string match -q -- '-?*' $word
            and not contains -- "$previous" --interval --source --bangumi
            return 1
        end
        set previous $word
    end
end

# The titles on the watch list, one a line. Each line of the listing is one
# JSON object whose strings escape '"', '\' and control characters; a title
# holding a control character is left out, as no line could offer it whole.
function __tvcheck_titles
    command tvcheck watch list --json 2>/dev/null | while read -l line
        set -l found (string match -r -- '"title":"((?:[^"\\\\]|\\\\.)*)"' $line)
        or continue
        string match -qr -- '^(?:[^\\\\]|\\\\["\\\\/])*$' $found[2]
        and string replace -ra -- '\\\\(.)' '$1' $found[2]
    end
end

complete -c tvcheck -f
complete -c tvcheck -n '__tvcheck_is ""' -a check -d 检测剧名
complete -c tvcheck -n '__tvcheck_is ""' -a watch -d 追剧列表
complete -c tvcheck -n '__tvcheck_is ""' -a tray -d 常驻系统托盘
complete -c tvcheck -n '__tvcheck_is ""' -a login -d '登录服务（保存密钥）'
complete -c tvcheck -n '__tvcheck_is ""' -a logout -d '删除保存的服务密钥'
complete -c tvcheck -n '__tvcheck_is ""' -s V -l version -d 显示版本并退出
complete -c tvcheck -n '__tvcheck_is ""; or __tvcheck_option_of check tray "watch add" "watch remove" "watch list" "watch run" "watch calendar" "watch pin" "watch unpin" "watch seen" "watch import" login logout' \
    -s h -l help -d 显示帮助并退出

complete -c tvcheck -n '__tvcheck_is watch' -a add -d 加入追剧列表
complete -c tvcheck -n '__tvcheck_is watch' -a remove -d 移出追剧列表
complete -c tvcheck -n '__tvcheck_is watch' -a list -d 列出追剧列表
complete -c tvcheck -n '__tvcheck_is watch' -a run -d 检测追剧列表
complete -c tvcheck -n '__tvcheck_is watch' -a calendar \
    -d '以 iCalendar 格式输出下一集播出日期'
complete -c tvcheck -n '__tvcheck_is watch' -a pin \
    -d '关联 Bangumi 条目或 TMDB 剧集'
complete -c tvcheck -n '__tvcheck_is watch' -a unpin -d 取消关联
complete -c tvcheck -n '__tvcheck_is watch' -a seen -d '记下看到第几集'
complete -c tvcheck -n '__tvcheck_is watch' -a import -d '导入 Bangumi 用户的在看'

complete -c tvcheck -n '__tvcheck_option_of check "watch list" "watch run"' \
    -l json -d '每行输出一个 JSON 对象'
complete -c tvcheck -n '__tvcheck_option_of check "watch run"' \
    -l interval -x -d '两次请求之间的间隔（秒）'
complete -c tvcheck -n '__tvcheck_option_of check' -l source -x \
    -a 'search bangumi tmdb' -d 只询问这一个来源
complete -c tvcheck -n '__tvcheck_option_of "watch run"' -l notify \
    -d 结果有变化或找到续集时发送桌面通知
complete -c tvcheck -n '__tvcheck_option_of "watch list"' -l unseen \
    -d 只列出还有没看的集的剧
complete -c tvcheck -n '__tvcheck_option_of "watch import"' -l bangumi -x \
    -d '从这位 Bangumi 用户的在看导入（用户名）'

complete -c tvcheck -n '__tvcheck_is "watch remove"; or __tvcheck_is "watch unpin"; or __tvcheck_is "watch seen"' \
    -a '(__tvcheck_titles)'

# The services of login and logout, as the first word after the command.
function __tvcheck_wants_service
    set -l words (commandline -opc)
    test (count $words) -eq 2
    and contains -- "$words[2]" login logout
end
complete -c tvcheck -n __tvcheck_wants_service -a tmdb -d TMDB
complete -c tvcheck -n __tvcheck_wants_service -a bangumi -d Bangumi
