;qelvane - watch file
;Tosk Development Tools

counter
?(a+b)
nosuch *
limit (global)
grid[1]
x #
