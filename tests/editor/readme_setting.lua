-- After the README's Neovim 0.7 setting (loaded with -u): an author opens two files of a
-- planted-defect standard (FOLDER). Writes to RESULTS the clients running, those attached to
-- each buffer, and the diagnostics each buffer shows.
local folder, limit = os.getenv('FOLDER'), 10000
local shown = {}
for _, name in ipairs { 'CADEntSet.xml', 'CADLayerToEntSet.xml' } do
  vim.cmd('edit ' .. vim.fn.fnameescape(folder .. '/' .. name))
  vim.wait(limit, function() return #vim.diagnostic.get(0) > 0 end, 10)
  table.insert(shown, { name = name, filetype = vim.bo.filetype,
                        clients = #vim.lsp.buf_get_clients(0),
                        diagnostics = #vim.diagnostic.get(0) })
end
local results = { buffers = shown, clients = #vim.lsp.get_active_clients() }
local file = assert(io.open(os.getenv('RESULTS'), 'w'))
file:write(vim.fn.json_encode(results))
file:close()
vim.lsp.stop_client(vim.lsp.get_active_clients())
vim.wait(limit, function() return #vim.lsp.get_active_clients() == 0 end, 10)
vim.cmd('qall!')
