/* page1.cmd - the benchmark installer's only page before the run: it builds the run's
   window (status line 358, progress slider) and starts the installation at once, so the
   time measured is the run's and not that of pages a person would read. */
parse arg previous

flags = inst_bitor(BK_FCF_TITLEBAR, BK_FCF_SYSMENU, BK_FCF_DLGBORDER, BK_FCF_TASKLIST)
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE, flags)
column = bk_box_new(BOXVERT, 8)
call bk_box_pack_start frame, column, 0, 0, TRUE, TRUE, 0
status = bk_text_new("Preparing the installation...", 358)
call bk_box_pack_start column, status, 480, 22, TRUE, FALSE, 5
slider = bk_slider_new(357)
call bk_box_pack_start column, slider, 480, 32, TRUE, FALSE, 5
stop = bk_button_new("Exit Installation", 258)
call bk_box_pack_start column, stop, 140, 30, FALSE, FALSE, 5
call inst_setbutton 258, "exit"
call bk_window_set_pos_size frame, 0, 0, 520, 180
call bk_window_show frame

call inst_setwindow frame
call inst_setslider slider
call inst_packages
call inst_start "page2.cmd"
return 0
