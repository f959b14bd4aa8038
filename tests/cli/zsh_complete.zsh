#!/usr/bin/env zsh
# zsh_complete.zsh FPATH_DIR LINE
# Types LINE and a Tab into an interactive zsh (in a pseudo-terminal, with
# the completion system loaded from FPATH_DIR first), then prints one line
# "match: X" for each match the completion offered and, last, the command
# line as the Tab left it: "line: …". Exits 1 when the shell does not answer.
emulate -L zsh
zmodload zsh/zpty || exit 2
dir=$1 typed=$2

zpty -b completing zsh -f -i
# Matches are printed as the completion system adds them: every compadd that
# adds (not one that only asks, with -O, -A or -D) prints its words as they
# match what was typed.
zpty -w completing "PS1='' PROMPT_EOL_MARK=''
fpath=(${(q)dir} \$fpath)
autoload -Uz compinit && compinit -u -D
zstyle ':completion:*' list-prompt ''
zstyle ':completion:*' menu no
compadd() {
  if (( \${@[(I)-[OAD]]} == 0 )); then
    local -a matched
    builtin compadd -O matched \"\$@\"
    print -r -- \"<<match:\"\${^matched}\">>\" > /dev/tty
  fi
  builtin compadd \"\$@\"
}
show-line() { zle -I; print -r -- \"<<line:\$BUFFER>>\" > /dev/tty }
zle -N show-line
bindkey '^X' show-line
print -r -- '<<ready>>'"

read_until() {
  local pattern=$1 chunk
  output=
  local -F start=$SECONDS
  while (( SECONDS - start < 20 )); do
    if zpty -r -t completing chunk; then
      output+=$chunk
      [[ $output == *$~pattern* ]] && return 0
    else
      sleep 0.05
    fi
  done
  return 1
}

read_until '<<ready>>' || { print -u2 "zsh_complete: no shell"; exit 1 }
zpty -w -n completing "$typed"$'\t'
sleep 0.3
zpty -w -n completing $'\C-x'
read_until '<<line:*>>' || { print -u2 "zsh_complete: no answer: $output"; exit 1 }
[[ -n $ZSH_COMPLETE_DEBUG ]] && print -r -- "$output" | cat -v >&2
zpty -d completing

for match in ${(f)output}; do
  while [[ $match == *'<<match:'*'>>'* ]]; do
    match=${match#*<<match:}
    print -r -- "match: ${match%%>>*}"
    match=${match#*>>}
  done
done
line=${output##*<<line:}
print -r -- "line: ${line%%>>*}"
