-- Neovim's own LSP client on `cadcfg lsp`, as an author uses it: run by test_neovim.py with
--   nvim --headless -u NONE -i NONE -n -c 'luafile neovim.lua'
-- on a copy of the sample standard (SAMPLE) and of a planted-defect standard (BROKEN). Each step
-- records what the editor then shows (a buffer's diagnostics, the hover's lines, the buffer and
-- cursor after a jump, a buffer's lines after an edit) in the JSON file RESULTS, or the error
-- that stopped it; the Python side judges them. Every wait has a limit, and Neovim always quits.

local cadcfg, sample, broken = os.getenv('CADCFG'), os.getenv('SAMPLE'), os.getenv('BROKEN')
local LIMIT = tonumber(os.getenv('LSP_TEST_LIMIT_MS') or '10000')
local results = {}
local client_id, exit_status

-- The sample's entity file is in GB18030, as many a standard is: an author's setting.
vim.o.fileencodings = 'ucs-bom,utf-8,gb18030,latin1'
vim.cmd('filetype on')

local function wait(what, condition)
  if not vim.wait(LIMIT, condition, 10) then
    error('no ' .. what .. ' within ' .. LIMIT .. ' ms', 0)
  end
end

local function open(path)
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  local buf = vim.api.nvim_get_current_buf()
  if not vim.lsp.buf_attach_client(buf, client_id) then error('cannot attach to ' .. path, 0) end
  return buf
end

-- What the editor shows of a buffer's diagnostics, or of one line's (from 1).
local function diagnostics(buf, line)
  local shown = {}
  for _, d in ipairs(vim.diagnostic.get(buf, line and { lnum = line - 1 } or nil)) do
    table.insert(shown, { line = d.lnum + 1, col = d.col, code = d.code, severity = d.severity,
                          message = d.message })
  end
  table.sort(shown, function(a, b)
    return a.line < b.line or (a.line == b.line and tostring(a.code) < tostring(b.code))
  end)
  return shown
end

-- The first line (from 1) holding text, and the byte column (from 0) where it starts.
local function find(buf, text)
  for i, line in ipairs(vim.api.nvim_buf_get_lines(buf, 0, -1, false)) do
    local at = line:find(text, 1, true)
    if at then return i, at - 1 end
  end
  error('no ' .. text .. ' in ' .. vim.api.nvim_buf_get_name(buf), 0)
end

local function line_of(buf, line)
  return vim.api.nvim_buf_get_lines(buf, line - 1, line, false)[1]
end

local function request(buf, method, params)
  local answers, err = vim.lsp.buf_request_sync(buf, method, params, LIMIT)
  if not answers then error(method .. ': ' .. tostring(err), 0) end
  local answer = answers[client_id]
  if not answer then error(method .. ': no answer', 0) end
  if answer.err then error(method .. ': ' .. vim.inspect(answer.err), 0) end
  return answer.result
end

local function step(name, run)
  local ok, err = xpcall(run, debug.traceback)
  if not ok then
    results[name] = results[name] or {}
    results[name].error = tostring(err)
  end
end

local function main()
  client_id = vim.lsp.start_client {
    name = 'cadcfg',
    cmd = { cadcfg, 'lsp' },
    root_dir = sample,
    workspace_folders = {
      { uri = vim.uri_from_fname(sample), name = 'sample' },
      { uri = vim.uri_from_fname(broken), name = 'broken' },
    },
    on_exit = function(code, signal) exit_status = { code = code, signal = signal } end,
  }
  if not client_id then error('the client did not start', 0) end
  wait('initialized client', function()
    local client = vim.lsp.get_client_by_id(client_id)
    return exit_status ~= nil or (client and client.initialized)
  end)
  if exit_status then error('the server ended at start: ' .. vim.inspect(exit_status), 0) end

  step('broken', function()
    local buf = open(broken .. '/CADEntSet.xml')
    wait('diagnostics of the planted defects', function() return #diagnostics(buf) > 0 end)
    results.broken = { diagnostics = diagnostics(buf) }

    -- A link in other letter case than its target's identifier: the quick fix spells it so.
    local line, col = find(buf, 'att_jmd')
    vim.api.nvim_win_set_cursor(0, { line, col + 1 })
    local params = vim.lsp.util.make_range_params()
    params.context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(buf, line - 1) }
    local actions = request(buf, 'textDocument/codeAction', params) or {}
    local titles, chosen = {}, nil
    for _, action in ipairs(actions) do
      table.insert(titles, action.title)
      if not chosen and action.edit then chosen = action end
    end
    results.broken.action = { line = line, titles = titles }
    if not chosen then error('no code action with an edit among ' .. vim.inspect(titles), 0) end
    vim.lsp.util.apply_workspace_edit(chosen.edit, 'utf-16')
    results.broken.action.title = chosen.title
    results.broken.action.text = line_of(buf, line)
    wait('the fixed line\'s diagnostic to go', function() return #diagnostics(buf, line) == 0 end)
    results.broken.action.after = diagnostics(buf)
  end)

  local entities = open(sample .. '/CADEntSet.xml')
  local link_line, link_col = find(entities, '<LayerID>KZD</LayerID>')
  link_col = link_col + #'<LayerID>'
  local link_text = line_of(entities, link_line)

  -- The author types a layer id: its first letter alone dangles, and the id that completion
  -- offers does not. Whatever happens, the line is as it was afterwards.
  step('typing', function()
    vim.api.nvim_buf_set_text(entities, link_line - 1, link_col, link_line - 1, link_col + 3,
                              { 'K' })
    wait('diagnostic of the unfinished id',
         function() return #diagnostics(entities, link_line) > 0 end)
    results.typing = { line = link_line, typed = diagnostics(entities, link_line) }

    vim.api.nvim_win_set_cursor(0, { link_line, link_col + 1 })
    local answer = request(entities, 'textDocument/completion', vim.lsp.util.make_position_params())
    local items = answer and (answer.items or answer) or {}
    local labels, chosen = {}, nil
    for _, item in ipairs(items) do
      table.insert(labels, item.label)
      if item.label == 'KZD' then chosen = item end
    end
    results.typing.labels = labels
    if not chosen then error('no KZD among ' .. vim.inspect(labels), 0) end
    if chosen.textEdit then
      local edit = chosen.textEdit
      -- An InsertReplaceEdit replaces what the typed prefix stands for.
      if not edit.range then edit = { range = edit.replace, newText = edit.newText } end
      vim.lsp.util.apply_text_edits({ edit }, entities, 'utf-16')
    else
      -- As Neovim's own completion does: the item replaces the word before the cursor.
      local before = line_of(entities, link_line):sub(1, link_col + 1)
      local start = vim.fn.match(before, '\\k*$')
      vim.api.nvim_buf_set_text(entities, link_line - 1, start, link_line - 1, link_col + 1,
                                { chosen.insertText or chosen.label })
    end
    results.typing.completed = line_of(entities, link_line)
    wait('the id\'s diagnostic to go', function() return #diagnostics(entities, link_line) == 0 end)
  end)
  if line_of(entities, link_line) ~= link_text then
    vim.api.nvim_buf_set_lines(entities, link_line - 1, link_line, false, { link_text })
  end
  vim.wait(LIMIT, function() return #diagnostics(entities, link_line) == 0 end, 10)

  step('hover', function()
    vim.api.nvim_win_set_cursor(0, { link_line, link_col + 1 })
    local hover = request(entities, 'textDocument/hover', vim.lsp.util.make_position_params())
    local lines = hover and vim.lsp.util.convert_input_to_markdown_lines(hover.contents) or {}
    results.hover = { line = link_line, text = table.concat(lines, '\n') }
  end)

  step('definition', function()
    vim.api.nvim_win_set_cursor(0, { link_line, link_col + 1 })
    vim.lsp.buf.definition()
    wait('jump', function() return vim.api.nvim_get_current_buf() ~= entities end)
    local cursor = vim.api.nvim_win_get_cursor(0)
    results.definition = { name = vim.api.nvim_buf_get_name(0), line = cursor[1], col = cursor[2],
                           text = line_of(0, cursor[1]) }
  end)

  results.sample = { diagnostics = diagnostics(entities) }
  vim.lsp.stop_client(client_id)
  wait('server\'s exit', function() return exit_status ~= nil end)
  results.exit = exit_status
end

local ok, err = xpcall(main, debug.traceback)
if not ok then results.error = tostring(err) end
local file = assert(io.open(os.getenv('RESULTS'), 'w'))
file:write(vim.fn.json_encode(results))
file:close()
vim.cmd('qall!')
